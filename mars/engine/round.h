// The round loop, a template over an observer: with NoObserver it is the plain battle loop, with
// a recorder every step of the round is reported to it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mars/engine/execute.h"
#include "mars/engine/observer.h"
#include "mars/engine/simulator.h"

namespace brant {

namespace detail {

// Runs the next task of a program; true when that was its last.
template <class Queue, class Observer>
BRANT_FORCE_INLINE inline bool take_turn(const Machine& m, Queue& q, Observer& obs, int program) {
    const uint32_t pc = q.slots[q.head++ & m.mask];
    const bool ended = dispatch(m.core[pc].code, [&]<uint32_t Code>() BRANT_LAMBDA_INLINE {
        return execute<Code>(m, q, pc, obs, program);
    });
    if constexpr (Observer::kActive)
        if (ended) obs.died(program);
    return ended;
}

inline Machine machine_of(Mars& mars) {
    return Machine{mars.core.data(), mars.coresize, mars.tasks.empty() ? 0 : mars.tasks[0].mask, mars.processes};
}

// The turn of one program among many, with its queue in the Mars: compiled once, outside the
// loops that call it.
template <class Observer>
[[gnu::noinline]] bool step_program(Mars& mars, std::size_t program, Observer& obs) {
    return take_turn(machine_of(mars), mars.tasks[program], obs, static_cast<int>(program));
}

}  // namespace detail

// Runs one round of programs already placed, `first` moving first, then the others in turn,
// reporting every step to `obs`. The round has `cycles` turns for each program; it ends early
// when one program is left, or none when only one was loaded. A death shortens what is left of
// the round in proportion.
template <class Observer>
RoundEnd run_round(Mars& mars, std::size_t first, uint64_t cycles, Observer& obs) {
    const std::size_t n = mars.tasks.size();
    if (n == 2) {
        // The usual battle, in a loop that takes the two programs' turns in pairs, each with
        // its own copy of the instructions and its queue's ends in registers. The first death
        // ends the round.
        RoundEnd end;
        end.died_among.assign(n, 0);
        const Machine m = detail::machine_of(mars);
        const int pa = static_cast<int>(first), pb = pa ^ 1;
        TaskQueue& ta = mars.tasks[pa];
        TaskQueue& tb = mars.tasks[pb];
        QueueEnds qa{ta.slots.data(), ta.head, ta.tail}, qb{tb.slots.data(), tb.head, tb.tail};
        end.alive = 2;
        end.cycle = cycles;
        // Each pair of turns is one cycle: the pair in which a program dies is the round's last.
        for (uint64_t pairs = cycles; pairs != 0; --pairs) {
            if (detail::take_turn(m, qa, obs, pa)) {
                end.died_among[pa] = 2;
                end.alive = 1;
                end.cycle = cycles - pairs + 1;
                break;
            }
            if (detail::take_turn(m, qb, obs, pb)) {
                end.died_among[pb] = 2;
                end.alive = 1;
                end.cycle = cycles - pairs + 1;
                break;
            }
        }
        ta.head = qa.head;
        ta.tail = qa.tail;
        tb.head = qb.head;
        tb.tail = qb.tail;
        return end;
    }
    // Any other number: the turns in order (run_turns), each through the one copy of the
    // instructions outside this loop.
    return run_turns(mars, first, cycles, [&](std::size_t w) { return detail::step_program(mars, w, obs); });
}

}  // namespace brant
