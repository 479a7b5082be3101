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

// The plain round. Two programs, the usual battle, take their turns in pairs in a loop of its
// own, each turn with its own copy of the instructions and each queue's ends in registers: the
// first death ends the round. Any other number runs run_round_in_turns.
inline RoundEnd run_plain_round(Mars& mars, std::size_t first, uint64_t cycles) {
    NoObserver none;
    const std::size_t n = mars.tasks.size();
    if (n != 2) return run_round_in_turns(mars, first, cycles, none);
    RoundEnd end;
    end.died_among.assign(n, 0);
    const Machine m = machine_of(mars);
    const int pa = static_cast<int>(first), pb = pa ^ 1;
    TaskQueue qa = mars.tasks[pa], qb = mars.tasks[pb];
    end.alive = 2;
    for (uint64_t pairs = cycles; pairs != 0; --pairs) {
        if (take_turn(m, qa, none, pa)) {
            end.died_among[pa] = 2;
            end.alive = 1;
            break;
        }
        if (take_turn(m, qb, none, pb)) {
            end.died_among[pb] = 2;
            end.alive = 1;
            break;
        }
    }
    mars.tasks[pa] = qa;
    mars.tasks[pb] = qb;
    return end;
}

}  // namespace brant::detail
