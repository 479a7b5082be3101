// The '86 rules' round: each instruction fetched into a register, both operands evaluated before
// any decrement, SPL's new task at the front. Private to the battle loop's one translation unit,
// mars/engine/loop.cpp, which compiles each instance once.
#pragma once

#ifndef BRANT_LOOP_TU
#error "mars/engine/rules86_loop.h is private to mars/engine/loop.cpp, the one file that compiles the battle loop: run a round through mars/engine/rules86.h or a RuleSet (mars/engine/ruleset.h)"
#endif

#include <cstddef>
#include <cstdint>

#include "common/opcodes.h"
#include "mars/engine/core.h"
#include "mars/engine/observer.h"
#include "mars/engine/simulator.h"

namespace brant {

namespace rules86 {

// One operand as it was evaluated: the location it designates, a copy of the cell there (the
// value register), and the pointer cell that a `<` decrements afterwards.
struct Operand {
    uint32_t address;
    Cell value;
    uint32_t pointer;
    bool decrements;
};

// Evaluates an operand of the instruction `ir` at `pc` from the core as it stands; nothing is
// written.
[[gnu::always_inline]] inline Operand evaluate(const Cell* core, uint32_t size, uint32_t pc, Cell ir, int mode,
                                               uint32_t field) {
    auto wrap = [size](uint32_t x) { return x >= size ? x - size : x; };
    Operand o{pc, ir, 0, false};
    if (mode == IMMEDIATE) return o;  // the instruction itself, its value the instruction register
    uint32_t at = wrap(pc + field);
    if (mode != DIRECT) {
        o.pointer = at;
        at = wrap(at + core[at].b);
        if (mode == PREDECREMENT) {
            o.decrements = true;
            at = (at == 0 ? size : at) - 1;
        }
    }
    o.address = at;
    o.value = core[at];
    return o;
}

// Lowers the B field of the cell at `at` by one, modulo the core size.
template <class Observer>
[[gnu::always_inline]] inline void decrement(Cell* core, uint32_t size, uint32_t at, Observer& obs) {
    core[at].b = static_cast<uint16_t>((core[at].b == 0 ? size : core[at].b) - 1);
    if constexpr (Observer::kActive) obs.decremented(at, core[at]);
}

// Whether two whole cells compare equal: two DATs when their B modes and B values are, whatever
// their A fields; any other two when they are the same in every part.
inline bool equal_cells(Cell x, Cell y) {
    if (code_opcode(x.code) == DAT && code_opcode(y.code) == DAT)
        return code_bmode(x.code) == code_bmode(y.code) && x.b == y.b;
    return x == y;
}

// Runs the next task of `q`, the queue of `program`: the instruction is fetched into a register,
// both operands are evaluated, then the decrements of `<` are made, then the instruction acts on
// the registers and the core.
template <class Observer>
[[gnu::always_inline]] inline void run_next(Cell* const core, const uint32_t size, const uint32_t limit, TaskQueue& q,
                                            int program, Observer& obs) {
    const uint32_t pc = q.pop();
    const Cell ir = core[pc];
    if constexpr (Observer::kActive) obs.executed(program, pc, ir);
    if (ir.code >= kIllegalCode) return;  // the task ends
    const int op = code_opcode(ir.code), amode = code_amode(ir.code), bmode = code_bmode(ir.code);
    const Operand a = evaluate(core, size, pc, ir, amode, ir.a);
    const Operand b = evaluate(core, size, pc, ir, bmode, ir.b);
    if (a.decrements) decrement(core, size, a.pointer, obs);
    if (b.decrements) decrement(core, size, b.pointer, obs);

    auto wrap = [size](uint32_t x) { return x >= size ? x - size : x; };
    auto queue = [&](uint32_t at) {
        q.push(at);
        if constexpr (Observer::kActive) obs.queued(program, at, false);
    };
    auto set_b = [&](uint32_t v) {
        core[b.address].b = static_cast<uint16_t>(v);
        if constexpr (Observer::kActive) obs.wrote(b.address, core[b.address]);
    };
    const uint32_t next = wrap(pc + 1);
    // MOV and CMP take from the A value its A field with an immediate A, else its B field with
    // an immediate B, else the whole cell; ADD and SUB its A field with an immediate A, else its
    // B field.
    const uint32_t a_field = amode == IMMEDIATE ? a.value.a : a.value.b;
    switch (op) {
        case DAT:
            return;  // the task ends, its decrements made
        case MOV:
            if (amode == IMMEDIATE || bmode == IMMEDIATE) {
                set_b(a_field);
            } else {
                core[b.address] = a.value;
                if constexpr (Observer::kActive) obs.wrote(b.address, a.value);
            }
            break;
        case ADD:
            set_b(wrap(b.value.b + a_field));
            break;
        case SUB:
            set_b(wrap(b.value.b + size - a_field));
            break;
        case JMP:
            queue(a.address);
            return;
        case JMZ:
        case JMN:
            if ((b.value.b == 0) == (op == JMZ)) {
                queue(a.address);
                return;
            }
            break;
        case DJN:
            set_b((core[b.address].b == 0 ? size : core[b.address].b) - 1);
            if (b.value.b != 1) {  // the B value less one is not zero
                queue(a.address);
                return;
            }
            break;
        case CMP:
            if (amode == IMMEDIATE || bmode == IMMEDIATE ? a_field == b.value.b : equal_cells(a.value, b.value)) {
                queue(wrap(next + 1));
                return;
            }
            break;
        case SPL:
            queue(next);
            if (q.size() < limit) {
                q.push_front(b.address);
                if constexpr (Observer::kActive) obs.queued(program, b.address, true);
            }
            return;
        default:
            return;
    }
    queue(next);
}

// Runs one round under these rules, reporting each step to `obs` (NoObserver: none). Turns,
// deaths and the cycle limit are counted by run_turns.
template <class Observer>
RoundEnd run_round(Mars& m, std::size_t first, uint64_t cycles, Observer& obs) {
    Cell* const core = m.core.data();
    const uint32_t size = m.coresize;
    return run_turns(m, first, cycles, [&](std::size_t w) {
        TaskQueue& q = m.tasks[w];
        if constexpr (Observer::kActive) obs.make_room();
        run_next(core, size, m.task_limit, q, static_cast<int>(w), obs);
        if (q.size() != 0) return false;
        if constexpr (Observer::kActive) obs.died(static_cast<int>(w));
        return true;
    });
}

}  // namespace rules86

}  // namespace brant
