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
#include <iterator>
#include <utility>
#include <vector>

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
    return Machine{mars.core.data(), mars.coresize, mars.tasks.empty() ? 0 : mars.tasks[0].mask, mars.task_limit};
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
template <bool (*EndsTask)(uint16_t), class AnyMachine>
inline bool some_cell_ends_a_task(const AnyMachine& m, Lookout& look, uint64_t left) {
    // EndsTask for every code, so that a cell costs one look-up.
    static constexpr auto ends = [] {
        std::array<bool, kCellCodes> t{};
        for (int code = 0; code < kCellCodes; ++code) t[code] = EndsTask(static_cast<uint16_t>(code));
        return t;
    }();
    const Cell* const core = m.core;
    uint32_t at = look.found;
    const uint32_t stride = m.size / (kProbes + 1) + 1;
    for (uint32_t k = 0; k <= kProbes; ++k) {
        if (ends[core[at].code]) {
            look.found = at;
            return true;
        }
        at += stride;
        if (at >= m.size) at -= m.size;
    }
    // Around the core in order from the last one found: to the core's end, then from its start.
    auto found = [&](uint32_t at, uint32_t seen) {
        look.found = at;
        if (seen > kPairsPerLook) look.quiet_until = left > seen ? left - seen : 0;
        return true;
    };
    const uint32_t from = look.found;
    for (at = from; at < m.size; ++at)
        if (ends[core[at].code]) return found(at, at - from);
    for (at = 0; at < from; ++at)
        if (ends[core[at].code]) return found(at, m.size - from + at);
    return false;
}

// Whether no task in the queues of the Mars can ever end, which a round of two programs asks
// before its first turn: none of the cells that the tasks can run (those their locations reach by
// the ways each opcode can go on: the next cell, a jump's target, CMP's skip) ends a task, can
// change an A field or a code (writes_a_or_code88), or jumps through a B field (an indirect or
// predecremented A operand, which may go anywhere). A cell that no task runs never writes, so the
// A fields and codes of those cells stay as they are, and with them the targets of their jumps:
// the cells the tasks can run stay those, and none ends a task. The look stops at the first cell
// that fails, in a program's first few cells as a rule.
inline bool no_task_can_end(const Mars& mars) {
    const uint32_t size = mars.coresize;
    std::vector<bool> seen(size);
    std::vector<uint32_t> to_visit;
    auto reach = [&](uint32_t at) {
        if (!seen[at]) {
            seen[at] = true;
            to_visit.push_back(at);
        }
    };
    for (const TaskQueue& q : mars.tasks)
        for (uint32_t i = q.head; i != q.tail; ++i) reach(q.slots[i & q.mask]);
    auto next = [&](uint32_t at, uint32_t by) { return (at + by) % size; };
    while (!to_visit.empty()) {
        const uint32_t pc = to_visit.back();
        to_visit.pop_back();
        const Cell& c = mars.core[pc];
        if (ends_task88(c.code) || writes_a_or_code88(c.code)) return false;
        const int op = code_opcode(c.code), amode = code_amode(c.code);
        if (op == JMP || op == JMZ || op == JMN || op == DJN || op == SPL) {
            if (amode != IMMEDIATE && amode != DIRECT) return false;
            reach(amode == IMMEDIATE ? pc : next(pc, c.a));
        }
        if (op != JMP) reach(next(pc, 1));
        if (op == CMP) reach(next(pc, 2));
    }
    return true;
}

// Where each turn of the plain loop goes for each cell code: the address of the label of the
// code's instance in that loop, looked up once per turn instead of the instance's number and then
// its case.
struct TurnTargets {
    const void* of_code[kCellCodes];
};

// The targets of every code from the labels of the instances, numbered as in kInstances.
inline TurnTargets targets_by_code(const void* const* of_instance) {
    TurnTargets t{};
    for (uint32_t code = 0; code < static_cast<uint32_t>(kCellCodes); ++code) t.of_code[code] = of_instance[kInstances.of_code[code]];
    return t;
}

// The instance numbers of the plain loop's labels, written in hexadecimal so that a label's name
// can be pasted from its number: 0x000 to 0x24f, 592 of them (numbers past the last instance
// stand for the illegal code's, as in kInstances.code_of).
#define BRANT_EACH16(X, p) \
    X(p##0) X(p##1) X(p##2) X(p##3) X(p##4) X(p##5) X(p##6) X(p##7) \
    X(p##8) X(p##9) X(p##a) X(p##b) X(p##c) X(p##d) X(p##e) X(p##f)
#define BRANT_EACH256(X, p) \
    BRANT_EACH16(X, p##0) BRANT_EACH16(X, p##1) BRANT_EACH16(X, p##2) BRANT_EACH16(X, p##3) \
    BRANT_EACH16(X, p##4) BRANT_EACH16(X, p##5) BRANT_EACH16(X, p##6) BRANT_EACH16(X, p##7) \
    BRANT_EACH16(X, p##8) BRANT_EACH16(X, p##9) BRANT_EACH16(X, p##a) BRANT_EACH16(X, p##b) \
    BRANT_EACH16(X, p##c) BRANT_EACH16(X, p##d) BRANT_EACH16(X, p##e) BRANT_EACH16(X, p##f)
#define BRANT_EACH_INSTANCE(X) \
    BRANT_EACH256(X, 0x0) BRANT_EACH256(X, 0x1) \
    BRANT_EACH16(X, 0x20) BRANT_EACH16(X, 0x21) BRANT_EACH16(X, 0x22) BRANT_EACH16(X, 0x23) BRANT_EACH16(X, 0x24)

// The plain round. Two programs, the usual battle, take their turns in pairs in a loop of its
// own, each turn with its own copy of the instructions and each queue in registers, its next task
// apart from the ring (FrontQueue): the first death ends the round. A turn jumps from its cell's
// code straight to the label of its instance (TurnTargets), which then goes to the other
// program's turn. Every kPairsPerLook pairs it looks whether the result is settled, and if so
// ends the round as a tie of both programs, as its cycle limit would (ARCHITECTURE.md, "When a
// round ends early"):
//   - each program has more tasks than the turns it has left: a turn ends at most one task;
//   - no cell of the core ends a task (ends_task88): none can come back, since only a move of a
//     whole cell changes a cell's code, and it copies one that is already there;
//   - before the first turn (run_round, mars/engine/loop.cpp, asks, out of this function): none of
//     the cells the tasks can run ends a task or can change a jump (no_task_can_end).
// Any other number of programs, or rings longer than kPairRing (a task limit of kPairRing or
// more), runs run_round_in_turns, to the end.
[[gnu::aligned(64)]] inline RoundEnd run_plain_round(Mars& mars, std::size_t first, uint64_t cycles) {
    NoObserver none;
    const std::size_t n = mars.tasks.size();
    if (n != 2 || mars.tasks[0].mask != PairMachine::mask) return run_round_in_turns(mars, first, cycles, none);
#define BRANT_ADDRESS_A(n) &&turn_a_##n,
#define BRANT_ADDRESS_B(n) &&turn_b_##n,
    static const void* const a_labels[] = {BRANT_EACH_INSTANCE(BRANT_ADDRESS_A)};
    static const void* const b_labels[] = {BRANT_EACH_INSTANCE(BRANT_ADDRESS_B)};
#undef BRANT_ADDRESS_A
#undef BRANT_ADDRESS_B
    static_assert(std::size(a_labels) >= kInstances.count, "the plain loop has a label for every instance");
    static const TurnTargets a_targets = targets_by_code(a_labels);
    static const TurnTargets b_targets = targets_by_code(b_labels);
    RoundEnd end;
    end.died_among.assign(n, 0);
    const PairMachine m{mars.core.data(), mars.coresize, mars.task_limit};
    const int pa = static_cast<int>(first), pb = pa ^ 1;
    // Each queue with its first task taken into `front`: every program has a task at the start.
    auto front_queue = [&](const TaskQueue& t) {
        return FrontQueue{t.slots, t.head + 1, t.tail, t.slots[t.head & m.mask]};
    };
    FrontQueue qa = front_queue(mars.tasks[pa]), qb = front_queue(mars.tasks[pb]);
    Lookout look;
    end.alive = 2;
    end.cycle = cycles;
    uint64_t left = cycles, pairs = 0;
    uint32_t pc = 0;
    // The cycle of the pair of turns run while `pairs` of a run are left to go, and `left` after it.
    auto cycle_at = [&](uint64_t left, uint64_t pairs) { return cycle_of_pair(cycles, left + pairs); };
    // Takes a program's next task: its location in pc, and the one after it into front.
    auto take = [&](FrontQueue& q) BRANT_LAMBDA_INLINE {
        pc = q.front;
        q.front = q.slots[q.head++ & m.mask];
    };
    if (left == 0) goto over;
next_run:
    pairs = left < kPairsPerLook ? left : kPairsPerLook;
    left -= pairs;
turn_a:
    take(qa);
    goto* a_targets.of_code[m.core[pc].code];
turn_b:
    take(qb);
    goto* b_targets.of_code[m.core[pc].code];
#define BRANT_TURN_A(n)                                                           \
    turn_a_##n : if (execute<kInstances.code_of[n]>(m, qa, pc, none, pa)) goto a_died; \
    goto turn_b;
#define BRANT_TURN_B(n)                                                           \
    turn_b_##n : if (execute<kInstances.code_of[n]>(m, qb, pc, none, pb)) goto b_died; \
    if (--pairs != 0) goto turn_a;                                                \
    goto run_done;
    BRANT_EACH_INSTANCE(BRANT_TURN_A)
    BRANT_EACH_INSTANCE(BRANT_TURN_B)
#undef BRANT_TURN_A
#undef BRANT_TURN_B
run_done:
    if (left <= look.quiet_until) {
        // Settled: the round would end at its cycle limit with both alive, as it ends here
        // (a record of the round gives it the cycle limit as the cycle it ended).
        if ((queue_size(qa) > left && queue_size(qb) > left) || !some_cell_ends_a_task<ends_task88>(m, look, left)) goto over;
    }
    if (left != 0) goto next_run;
    goto over;
a_died:
    end.died_among[pa] = 2;
    end.alive = 1;
    end.cycle = cycle_at(left, pairs);
    goto over;
b_died:
    end.died_among[pb] = 2;
    end.alive = 1;
    end.cycle = cycle_at(left, pairs);
over:
    // Each queue back into the Mars, its front task (a living program's) at the head of the ring.
    auto put_back = [&](TaskQueue& t, const FrontQueue& q) {
        const bool alive = !queue_ended(q);
        t.head = alive ? q.head - 1 : q.tail;
        t.tail = q.tail;
        if (alive) t.slots[t.head & m.mask] = static_cast<uint16_t>(q.front);
    };
    put_back(mars.tasks[pa], qa);
    put_back(mars.tasks[pb], qb);
    return end;
}

#undef BRANT_EACH16
#undef BRANT_EACH256
#undef BRANT_EACH_INSTANCE

}  // namespace brant::detail
