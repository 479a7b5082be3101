// The simulator's state: a core and a task queue per program, the count of a round's turns, and
// the rounds and single steps of the '88 rules. The loops themselves are compiled once, in
// mars/engine/loop.cpp; the '86 rules' entry points are in mars/engine/rules86.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mars/engine/clock.h"
#include "mars/engine/core.h"
#include "mars/engine/observer.h"
#include "mars/engine/pspace.h"

namespace brant {

// The length of the task rings of a Mars whose task limit or cycle limit is below it, the usual
// case (8,000 by default): the plain loop of two programs is compiled for rings of this length.
// Larger limits take longer rings, and their rounds take their turns as those of any number of
// programs do.
constexpr uint32_t kPairRing = 16384;

// The tasks of one program: a first-in first-out ring of core locations in Mars::rings. The round
// of two programs copies both queues into registers and writes their ends back after the round.
struct TaskQueue {
    uint16_t* slots = nullptr;    // the ring: a power of two in length, more than the task limit
    uint32_t mask = 0;            // the ring's length less one
    uint32_t head = 0, tail = 0;  // count up without bound; taken modulo the length

    uint32_t size() const { return tail - head; }
    void clear() { head = tail = 0; }
    [[gnu::always_inline]] void push(uint32_t location) { slots[tail++ & mask] = static_cast<uint16_t>(location); }
    // Queues a task to run before all the others (the '86 rules' SPL).
    void push_front(uint32_t location) { slots[--head & mask] = static_cast<uint16_t>(location); }
    uint32_t pop() { return slots[head++ & mask]; }
    // The queued locations, next first.
    std::vector<uint32_t> contents() const;
};

// Everything a battle changes: sized once by the settings, reused round after round. Its queues
// point into its own rings, so it is not copied.
struct Mars {
    uint32_t coresize = 0;
    uint32_t task_limit = 0;  // the most tasks one program may have
    std::vector<Cell> core;
    std::vector<TaskQueue> tasks;  // one per program
    std::vector<uint16_t> rings;   // the queues' slots, one ring after another
    std::vector<uint32_t> next;    // during a round: the program that moves after each
    PSpace pspace;                 // under the '94 rules: each program's P-space for the battle

    Mars() = default;
    Mars(const Mars&) = delete;
    Mars& operator=(const Mars&) = delete;
};

// A bound on the cycles of the rounds a Mars runs that bounds nothing.
constexpr uint64_t kAnyCycles = UINT64_MAX;

// Sizes the core and `programs` task queues for rounds of at most `cycles` cycles: a program
// gains at most one task a turn, so a ring holds min(task_limit, cycles + 1) tasks, besides the
// slot that SPL takes before it checks the limit. Rings are never shorter than kPairRing, which
// the plain loop of two programs needs.
void mars_init(Mars& m, uint32_t coresize, uint32_t task_limit, std::size_t programs, uint64_t cycles = kAnyCycles);

// Fills the core with `blank` cells (a rule set's empty cell) and empties every task queue.
void clear_core(Mars& m, Cell blank = kEmptyCell);

// Copies a program's cells to the core from `position` on, and gives it one task at
// `position` + `start`.
void place_program(Mars& m, std::size_t program, const std::vector<Cell>& cells, uint32_t position,
                   uint32_t start);

// How a round ended: for each program, the number of programs alive (itself included) when it
// died, or 0 when it was still alive at the end; and how many were alive at the end.
struct RoundEnd {
    std::vector<uint32_t> died_among;
    uint32_t alive = 0;
    uint64_t cycle = 0;  // the cycle it ended in: the death that ended it, or else the cycle limit
};

// The turns of a round among any number of programs, `first` moving first, then the others in
// turn: `take_turn(program)` runs that program's next task and returns true when it was its
// last. The round has `cycles` turns for each program; it ends early when one program is left,
// or none when only one was loaded. A death shortens what is left of the round in proportion.
// Every round of every rule set counts its turns here, or as this does (the loop of two
// programs in mars/engine/round.h, whose first death ends the round).
template <class TakeTurn>
RoundEnd run_turns(Mars& mars, std::size_t first, uint64_t cycles, TakeTurn&& take_turn) {
    const std::size_t n = mars.tasks.size();
    RoundEnd end;
    end.died_among.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) mars.next[i] = static_cast<uint32_t>(i + 1 == n ? 0 : i + 1);
    RoundClock clock = start_clock(cycles, n);
    std::size_t w = first, prev = (first + n - 1) % n;
    end.cycle = cycles;
    for (;;) {
        if (take_turn(w)) {
            end.died_among[w] = clock.alive;
            if (clock.alive <= 2) end.cycle = clock.cycle();
            // A death on the very last turn leaves none: the round ends there, where the
            // reference simulator would run on without a limit.
            clock.death();
            if (clock.alive < 2) break;
            w = mars.next[prev] = mars.next[w];
        } else {
            prev = w;
            w = mars.next[w];
        }
        clock.tick();
        if (clock.turns <= 0) break;
    }
    end.alive = clock.alive;
    return end;
}

// The '88 rules' rounds and step (kRules88, mars/engine/rules88.h, holds them for a battle).
//
// Runs one round of programs already placed, `first` moving first, then the others in turn.
// The round has `cycles` turns for each program (run_turns).
RoundEnd run_round(Mars& m, std::size_t first, uint64_t cycles);

// The same round, reporting every step to `obs`: the same turns, the same end.
RoundEnd run_round(Mars& m, std::size_t first, uint64_t cycles, RoundObserver& obs);

// Runs the next task of `program` (which must have one): the task is taken from the front of
// its queue and the tasks it leads to are queued at the back.
void step(Mars& m, std::size_t program);

}  // namespace brant
