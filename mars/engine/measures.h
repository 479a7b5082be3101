// What each program did in a round, counted by an observer of the round loop: the cycles it
// lived, the peak of its tasks, the tasks it spawned and the cells it stored to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mars/engine/core.h"
#include "mars/engine/simulator.h"

namespace brant {

// One program's counts for one round.
struct ProgramMeasures {
    uint64_t cycles_alive = 0;   // the cycle it died in, or the round's last cycle when it lived on
    uint32_t peak_tasks = 0;     // the most tasks it had at once, its first included
    uint64_t spawned = 0;        // tasks it added beyond the one that goes on (SPL's new task)
    uint32_t cells_written = 0;  // distinct cells it stored to: a store that leaves a cell as it
                                 // was counts, and so does a decrement

    friend bool operator==(const ProgramMeasures&, const ProgramMeasures&) = default;
};

// The observer (mars/engine/observer.h) that counts them. Tasks are counted from the hooks: each
// step takes one, each task queued adds one, and the queued beyond the step's first are spawned.
struct Measurer {
    static constexpr bool kActive = true;

    uint64_t cycles = 0;                // the round's cycle limit
    std::vector<ProgramMeasures> out;   // one per program
    std::vector<uint32_t> tasks;        // each program's tasks now
    std::vector<uint32_t> written_in;   // per program and cell: the round that program last stored there
    uint32_t round = 0;                 // counts rounds, so written_in need not be cleared
    uint32_t coresize = 0;
    uint32_t alive = 0;
    int64_t turns = 0;                  // turns left, as the round loop counts them
    bool started = false;
    int current = 0;                    // the program whose step runs
    uint32_t queued_in_step = 0;

    void executed(int program, uint32_t, Cell) {
        if (started) --turns;
        started = true;
        current = program;
        --tasks[program];
        queued_in_step = 0;
    }
    void wrote(uint32_t address, Cell) {
        uint32_t& last = written_in[static_cast<std::size_t>(current) * coresize + address];
        if (last != round) {
            last = round;
            ++out[current].cells_written;
        }
    }
    void queued(int program, uint32_t, bool) {
        if (++queued_in_step > 1) ++out[program].spawned;
        if (++tasks[program] > out[program].peak_tasks) out[program].peak_tasks = tasks[program];
    }
    void died(int program) {
        out[program].cycles_alive = cycle_of_turn(cycles, turns, alive);
        if (alive > 1) {
            turns = turns_after_death(turns, alive);
            --alive;
        }
    }
};

// Makes `m` ready to count a round of `programs` programs, each with one task, in a core of
// `coresize` cells with `cycles` cycles.
void begin_measures(Measurer& m, std::size_t programs, uint32_t coresize, uint64_t cycles);

// Runs one round as `run_round` does, counting into `m` (begun for this round); the programs that
// lived to the end are given the round's last cycle.
RoundEnd run_measured_round(Mars& mars, std::size_t first, uint64_t cycles, Measurer& m);

// The same under the '86 rules.
RoundEnd run_measured_round86(Mars& mars, std::size_t first, uint64_t cycles, Measurer& m);

}  // namespace brant
