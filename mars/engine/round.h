// The rounds of the '88 rules, a template over an observer: with NoObserver the plain battle
// loop, with StepLog the observed one. Private to the battle loop's one translation unit,
// mars/engine/loop.cpp, which compiles each instance once.
#pragma once

#ifndef BRANT_LOOP_TU
#error "mars/engine/round.h is private to mars/engine/loop.cpp, the one file that compiles the battle loop: run a round through mars/engine/simulator.h or a RuleSet (mars/engine/ruleset.h)"
#endif

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "mars/engine/execute.h"
#include "mars/engine/observer.h"
#include "mars/engine/rules88.h"
#include "mars/engine/simulator.h"

namespace brant::detail {

// The instances as functions of their own, one for each entry of kInstances: the observed round
// calls them through this table, so that its loop holds no copy of the instructions. It runs
// one round at a time, where the plain loop runs all of a battle's.
template <class Observer, std::size_t... I>
constexpr auto make_instance_functions(std::index_sequence<I...>) {
    using Run = bool (*)(const Machine&, TaskQueue&, uint32_t, Observer&, int);
    return std::array<Run, sizeof...(I)>{&execute<kInstances.code_of[I], Observer>...};
}
template <class Observer>
inline constexpr auto kInstanceFunctions = make_instance_functions<Observer>(std::make_index_sequence<kInstances.count>());

// Runs the next task of a program; true when that was its last.
template <class Observer>
BRANT_FORCE_INLINE inline bool take_turn(const Machine& m, TaskQueue& q, Observer& obs, int program) {
    const uint32_t pc = q.slots[q.head++ & m.mask];
    bool ended;
    if constexpr (Observer::kActive) {
        ended = kInstanceFunctions<Observer>[kInstances.of_code[m.core[pc].code]](m, q, pc, obs, program);
    } else {
        ended = dispatch(m.core[pc].code, [&]<uint32_t Code>() BRANT_LAMBDA_INLINE {
            return execute<Code>(m, q, pc, obs, program);
        });
    }
    if constexpr (Observer::kActive)
        if (ended) obs.died(program);
    return ended;
}

inline Machine machine_of(Mars& mars) {
    return Machine{mars.core.data(), mars.coresize, mars.tasks.empty() ? 0 : mars.tasks[0].mask, mars.processes};
}

// The turn of one program among many, with its queue in the Mars: compiled once for each
// observer, outside the loops that call it.
template <class Observer>
[[gnu::noinline]] bool step_program(Mars& mars, std::size_t program, Observer& obs) {
    return take_turn(machine_of(mars), mars.tasks[program], obs, static_cast<int>(program));
}

// Any number of programs: the turns in order (run_turns), each through step_program.
template <class Observer>
RoundEnd run_round_in_turns(Mars& mars, std::size_t first, uint64_t cycles, Observer& obs) {
    return run_turns(mars, first, cycles, [&](std::size_t w) { return step_program(mars, w, obs); });
}

// How many pairs of turns the plain loop of two programs runs between two looks at whether its
// result is settled, at the least: a look costs a few instructions, and a round that is settled
// runs at most this many pairs more than it needs.
constexpr uint64_t kPairsPerLook = 256;

// Where the plain loop looks for a cell that ends a task: the last one it found, from which the
// next look starts, and the most pairs of turns left at which it may look again.
struct Lookout {
    uint32_t found = 0;
    uint64_t quiet_until = UINT64_MAX;
};

// How many cells, spread over the core, a look tries before it goes through the core in order.
constexpr uint32_t kProbes = 8;

// Whether some cell of the core ends a task, as `EndsTask` says: tries the last one found, then
// kProbes cells spread over the core (where cells that end a task are many, one of them is
// likely such a cell, and far from the one that was just overwritten), then goes around the core
// in order, and keeps the first it finds. A look that went through many cells makes the next wait
// as many pairs of turns, so that looking never costs more than about one cell for each pair run.
template <bool (*EndsTask)(uint16_t)>
inline bool some_cell_ends_a_task(const Machine& m, Lookout& look, uint64_t left) {
    uint32_t at = look.found;
    const uint32_t stride = m.size / (kProbes + 1) + 1;
    for (uint32_t k = 0; k <= kProbes; ++k) {
        if (EndsTask(m.core[at].code)) {
            look.found = at;
            return true;
        }
        at += stride;
        if (at >= m.size) at -= m.size;
    }
    at = look.found;
    for (uint32_t seen = 0; seen < m.size; ++seen) {
        if (EndsTask(m.core[at].code)) {
            look.found = at;
            if (seen > kPairsPerLook) look.quiet_until = left > seen ? left - seen : 0;
            return true;
        }
        if (++at == m.size) at = 0;
    }
    return false;
}

// The plain round. Two programs, the usual battle, take their turns in pairs in a loop of its
// own, each turn with its own copy of the instructions and each queue's ends in registers: the
// first death ends the round. Every kPairsPerLook pairs it looks whether the result is settled,
// and if so ends the round as a tie of both programs, as its cycle limit would
// (ARCHITECTURE.md, "When a round ends early"):
//   - each program has more tasks than the turns it has left: a turn ends at most one task;
//   - no cell of the core ends a task (ends_task88): none can come back, since only a move of a
//     whole cell changes a cell's code, and it copies one that is already there.
// Any other number of programs runs run_round_in_turns, to the end.
inline RoundEnd run_plain_round(Mars& mars, std::size_t first, uint64_t cycles) {
    NoObserver none;
    const std::size_t n = mars.tasks.size();
    if (n != 2) return run_round_in_turns(mars, first, cycles, none);
    RoundEnd end;
    end.died_among.assign(n, 0);
    const Machine m = machine_of(mars);
    const int pa = static_cast<int>(first), pb = pa ^ 1;
    TaskQueue qa = mars.tasks[pa], qb = mars.tasks[pb];
    Lookout look;
    end.alive = 2;
    end.cycle = cycles;
    // The cycle of the pair of turns run while `pairs` of a run are left to go.
    auto cycle_at = [&](uint64_t left, uint64_t pairs) { return cycles - left - pairs + 1; };
    for (uint64_t left = cycles; left != 0;) {
        const uint64_t run = left < kPairsPerLook ? left : kPairsPerLook;
        left -= run;
        for (uint64_t pairs = run; pairs != 0; --pairs) {
            if (take_turn(m, qa, none, pa)) {
                end.died_among[pa] = 2;
                end.alive = 1;
                end.cycle = cycle_at(left, pairs);
                goto over;
            }
            if (take_turn(m, qb, none, pb)) {
                end.died_among[pb] = 2;
                end.alive = 1;
                end.cycle = cycle_at(left, pairs);
                goto over;
            }
        }
        if (left <= look.quiet_until) {
            // Settled: the round would end at its cycle limit with both alive, as it ends here
            // (a record of the round gives it the cycle limit as the cycle it ended).
            if ((qa.size() > left && qb.size() > left) || !some_cell_ends_a_task<ends_task88>(m, look, left)) break;
        }
    }
over:
    mars.tasks[pa] = qa;
    mars.tasks[pb] = qb;
    return end;
}

}  // namespace brant::detail
