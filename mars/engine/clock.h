// The clock of a round: the turns left for all programs together and the programs alive, from
// which the cycle of every turn follows. Every count of cycles says it here: the round loops
// (run_turns, and the plain loop of two programs' turns in pairs), the Measurer and the Recorder.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brant {

// The cycle, from 1, of a round of `cycles` cycles whose turn is taken with `turns` turns left for
// all programs together (this one included) and `alive` programs alive. A cycle is one turn of
// every living program: the turns left, shared among the programs alive, are the cycles left
// (rounded up).
inline uint64_t cycle_of_turn(uint64_t cycles, int64_t turns, uint32_t alive) {
    return cycles - (static_cast<uint64_t>(turns) + alive - 1) / alive + 1;
}

// The cycle of a turn of two programs taking their turns in pairs, with `pairs` pairs of turns
// left, this one included: each pair is one cycle.
inline uint64_t cycle_of_pair(uint64_t cycles, uint64_t pairs) { return cycles - pairs + 1; }

// The turns left in a round after a program dies on one of them, `alive` programs having been
// alive before the death: the dead program's share of what is left is taken away.
inline int64_t turns_after_death(int64_t turns, uint32_t alive) { return turns - 1 - (turns - 1) / alive; }

// A round's clock as it runs: the turns left, all programs together, the one being taken
// included, and the programs alive.
struct RoundClock {
    uint64_t cycles = 0;  // the round's cycle limit
    int64_t turns = 0;
    uint32_t alive = 0;

    // The cycle of the turn being taken.
    uint64_t cycle() const { return cycle_of_turn(cycles, turns, alive); }
    // The turn is taken: the next one is the turn being taken.
    void tick() { --turns; }
    // A program died on the turn being taken: its share of the turns left goes with it.
    void death() {
        turns = turns_after_death(turns, alive);
        --alive;
    }
};

// The clock of a round of `programs` programs and `cycles` cycles, before its first turn.
inline RoundClock start_clock(uint64_t cycles, std::size_t programs) {
    return RoundClock{.cycles = cycles, .turns = static_cast<int64_t>(programs * cycles),
                      .alive = static_cast<uint32_t>(programs)};
}

}  // namespace brant
