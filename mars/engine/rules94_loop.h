// The '94 rules' instruction and rounds: operands evaluated into registers, A before B, then one
// switch on opcode and modifier. Private to the '94 loop's one translation unit,
// mars/engine/loop94.cpp.
#pragma once

#ifndef BRANT_LOOP94_TU
#error "mars/engine/rules94_loop.h is private to mars/engine/loop94.cpp, the one file that compiles the '94 loop: run a round through mars/engine/rules94.h or a RuleSet (mars/engine/ruleset.h)"
#endif

#include <cstddef>
#include <cstdint>

#include "common/instruction.h"
#include "common/opcodes.h"
#include "mars/engine/observer.h"
#include "mars/engine/pspace.h"
#include "mars/engine/rules94.h"
#include "mars/engine/simulator.h"

namespace brant::rules94 {

// What one instruction works on: the core, the limits of the round and the P-spaces.
struct Machine {
    Cell* core;
    uint32_t size;   // cells in the core
    uint32_t limit;  // the most tasks one program may have
    PSpace* pspace;
};

// x modulo the core size, for x below twice the size.
[[gnu::always_inline]] inline uint32_t wrap(uint32_t x, uint32_t size) {
    uint32_t less;
    return __builtin_sub_overflow(x, size, &less) ? x : less;
}
[[gnu::always_inline]] inline uint32_t less_one(uint32_t x, uint32_t size) { return (x == 0 ? size : x) - 1; }
[[gnu::always_inline]] inline uint32_t plus_one(uint32_t x, uint32_t size) { return x + 1 == size ? 0 : x + 1; }

// Whether a mode's pointer is the A field of the cell its field names (* { }), rather than the B field.
[[gnu::always_inline]] inline bool points_through_a(uint32_t mode) { return mode - A_INDIRECT < 3u; }

// One operand, evaluated as the reference simulator does: the cell its field names; through a
// pointer, that cell's A or B field, lowered first for a predecrement ({ <); the cell it
// designates, whose two fields are read into the registers `ra` and `rb` now; then the pointer
// raised for a postincrement (} >). Returns the cell designated. Not for an immediate operand.
template <class Observer>
[[gnu::always_inline]] inline uint32_t evaluate(const Machine& m, uint32_t at, uint32_t mode, uint32_t& ra,
                                                uint32_t& rb, Observer& obs) {
    Cell* const core = m.core;
    if (mode != DIRECT) {
        Cell& holder = core[at];
        uint16_t& pointer = points_through_a(mode) ? holder.a : holder.b;
        uint32_t t = pointer;
        if (mode == PREDECREMENT || mode == A_PREDECREMENT) {
            t = less_one(t, m.size);
            pointer = static_cast<uint16_t>(t);
            if constexpr (Observer::kActive) {
                if (mode == PREDECREMENT) obs.decremented(at, holder);
                else obs.wrote(at, holder);
            }
        }
        const uint32_t target = wrap(at + t, m.size);
        ra = core[target].a;
        rb = core[target].b;
        if (mode == B_POSTINCREMENT || mode == A_POSTINCREMENT) {
            pointer = static_cast<uint16_t>(plus_one(t, m.size));
            if constexpr (Observer::kActive) obs.wrote(at, holder);
        }
        return target;
    }
    ra = core[at].a;
    rb = core[at].b;
    return at;
}

// Whether the task just taken was the last of its queue.
[[gnu::always_inline]] inline bool ended(const TaskQueue& q) { return q.head == q.tail; }

constexpr unsigned opmod(int opcode, Modifier mod) { return static_cast<unsigned>(opcode) * 8 + static_cast<unsigned>(mod); }

// Runs the instruction at `pc`, which `program` took from the front of `q`. The A operand is
// evaluated with its side effects, then the B operand (an immediate B reads the instruction's
// own cell as it stands then); the instruction acts on the registers and writes the cell the B
// operand designates; what comes next is queued at the back of `q`. Returns true when the
// program has no task left.
template <class Observer>
[[gnu::always_inline]] inline bool run_task(const Machine& m, TaskQueue& q, const uint32_t pc, Observer& obs,
                                            const int program) {
    Cell* const core = m.core;
    const Cell ir = core[pc];
    if constexpr (Observer::kActive) obs.executed(program, pc, ir);
    const uint32_t code = ir.code;
    const uint32_t size = m.size;
    auto push = [&](uint32_t at) {
        q.push(at);
        if constexpr (Observer::kActive) obs.queued(program, at, false);
    };
    const uint32_t next = plus_one(pc, size);
    const unsigned om = code94_opmod(static_cast<uint16_t>(code));
    if (code >= kIllegalCode94) return ended(q);
    const uint32_t amode = code94_amode(static_cast<uint16_t>(code));
    const uint32_t bmode = code94_bmode(static_cast<uint16_t>(code));

    // The A operand: its cell, and that cell's fields in registers (the instruction's own as
    // fetched for an immediate).
    uint32_t ra, aa, ab;
    if (amode == IMMEDIATE) {
        ra = pc;
        aa = ir.a;
        ab = ir.b;
    } else {
        ra = evaluate(m, wrap(pc + ir.a, size), amode, aa, ab, obs);
    }
    if (code94_opcode(static_cast<uint16_t>(code)) == DAT) {
        // Its B operand's side effects still happen.
        if (bmode != IMMEDIATE && bmode != DIRECT) {
            uint32_t ba, bb;
            evaluate(m, wrap(pc + ir.b, size), bmode, ba, bb, obs);
        }
        return ended(q);
    }
    // The B operand: an immediate designates the instruction's cell, read as it stands now.
    uint32_t rb, ba, bb;
    if (bmode == IMMEDIATE) {
        rb = pc;
        ba = core[pc].a;
        bb = core[pc].b;
    } else {
        rb = evaluate(m, wrap(pc + ir.b, size), bmode, ba, bb, obs);
    }
    Cell& dst = core[rb];
    auto stored = [&] {
        if constexpr (Observer::kActive) obs.wrote(rb, dst);
    };
    auto add = [size](uint32_t x, uint32_t y) { return wrap(x + y, size); };
    auto sub = [size](uint32_t x, uint32_t y) { return x >= y ? x - y : x + size - y; };
    auto mul = [size](uint32_t x, uint32_t y) { return static_cast<uint32_t>(static_cast<uint64_t>(x) * y % size); };
    auto skip = [&](bool yes) { push(yes ? plus_one(next, size) : next); };
    auto pspace = [&](uint32_t index) -> uint16_t& { return m.pspace->at(static_cast<std::size_t>(program), index); };
    using enum Modifier;
    switch (om) {
        // MOV
        case opmod(MOV, I):
            dst = Cell{static_cast<uint16_t>(aa), static_cast<uint16_t>(ab), core[ra].code, core[ra].raw};
            break;
        case opmod(MOV, A): dst.a = static_cast<uint16_t>(aa); break;
        case opmod(MOV, B): dst.b = static_cast<uint16_t>(ab); break;
        case opmod(MOV, AB): dst.b = static_cast<uint16_t>(aa); break;
        case opmod(MOV, BA): dst.a = static_cast<uint16_t>(ab); break;
        case opmod(MOV, F): dst.a = static_cast<uint16_t>(aa); dst.b = static_cast<uint16_t>(ab); break;
        case opmod(MOV, X): dst.b = static_cast<uint16_t>(aa); dst.a = static_cast<uint16_t>(ab); break;

#define BRANT_ARITHMETIC(OP, f)                                                                     \
    case opmod(OP, A): dst.a = static_cast<uint16_t>(f(ba, aa)); break;                             \
    case opmod(OP, B): dst.b = static_cast<uint16_t>(f(bb, ab)); break;                             \
    case opmod(OP, AB): dst.b = static_cast<uint16_t>(f(bb, aa)); break;                            \
    case opmod(OP, BA): dst.a = static_cast<uint16_t>(f(ba, ab)); break;                            \
    case opmod(OP, F): case opmod(OP, I):                                                           \
        dst.a = static_cast<uint16_t>(f(ba, aa)); dst.b = static_cast<uint16_t>(f(bb, ab)); break; \
    case opmod(OP, X): dst.b = static_cast<uint16_t>(f(bb, aa)); dst.a = static_cast<uint16_t>(f(ba, ab)); break;
        BRANT_ARITHMETIC(ADD, add)
        BRANT_ARITHMETIC(SUB, sub)
        BRANT_ARITHMETIC(MUL, mul)
#undef BRANT_ARITHMETIC

        // DIV and MOD: a zero divisor ends the task; under .F, .I and .X the half whose
        // divisor is not zero is written first.
#define BRANT_DIVISION(OP, f)                                                        \
    case opmod(OP, A): if (aa == 0) return ended(q); dst.a = static_cast<uint16_t>(f(ba, aa)); break;  \
    case opmod(OP, B): if (ab == 0) return ended(q); dst.b = static_cast<uint16_t>(f(bb, ab)); break;  \
    case opmod(OP, AB): if (aa == 0) return ended(q); dst.b = static_cast<uint16_t>(f(bb, aa)); break; \
    case opmod(OP, BA): if (ab == 0) return ended(q); dst.a = static_cast<uint16_t>(f(ba, ab)); break; \
    case opmod(OP, F): case opmod(OP, I):                                            \
        if (aa != 0) dst.a = static_cast<uint16_t>(f(ba, aa));                       \
        if (ab != 0) dst.b = static_cast<uint16_t>(f(bb, ab));                       \
        if (aa == 0 || ab == 0) { stored(); return ended(q); }                       \
        break;                                                                       \
    case opmod(OP, X):                                                               \
        if (ab != 0) dst.a = static_cast<uint16_t>(f(ba, ab));                       \
        if (aa != 0) dst.b = static_cast<uint16_t>(f(bb, aa));                       \
        if (aa == 0 || ab == 0) { stored(); return ended(q); }                       \
        break;
        BRANT_DIVISION(DIV, [](uint32_t x, uint32_t y) { return x / y; })
        BRANT_DIVISION(MOD, [](uint32_t x, uint32_t y) { return x % y; })
#undef BRANT_DIVISION

        // The jumps that test: their B operand's registers.
        case opmod(JMZ, A): case opmod(JMZ, BA): push(ba == 0 ? ra : next); return false;
        case opmod(JMZ, B): case opmod(JMZ, AB): push(bb == 0 ? ra : next); return false;
        case opmod(JMZ, F): case opmod(JMZ, X): case opmod(JMZ, I): push(ba == 0 && bb == 0 ? ra : next); return false;
        case opmod(JMN, A): case opmod(JMN, BA): push(ba != 0 ? ra : next); return false;
        case opmod(JMN, B): case opmod(JMN, AB): push(bb != 0 ? ra : next); return false;
        case opmod(JMN, F): case opmod(JMN, X): case opmod(JMN, I): push(ba != 0 || bb != 0 ? ra : next); return false;
        // DJN lowers the cell as it stands and tests the register, lowered.
        case opmod(DJN, A): case opmod(DJN, BA):
            dst.a = static_cast<uint16_t>(less_one(dst.a, size));
            stored();
            push(ba != 1 ? ra : next);
            return false;
        case opmod(DJN, B): case opmod(DJN, AB):
            dst.b = static_cast<uint16_t>(less_one(dst.b, size));
            stored();
            push(bb != 1 ? ra : next);
            return false;
        case opmod(DJN, F): case opmod(DJN, X): case opmod(DJN, I):
            dst.b = static_cast<uint16_t>(less_one(dst.b, size));
            dst.a = static_cast<uint16_t>(less_one(dst.a, size));
            stored();
            push(ba != 1 || bb != 1 ? ra : next);
            return false;

        // CMP (SEQ) and SNE skip the next instruction when the registers are equal, or not;
        // under .I the cells' opcodes, modifiers and modes count too.
#define BRANT_COMPARE(OP, yes)                                                                  \
    case opmod(OP, A): skip((ba == aa) == yes); return false;                                   \
    case opmod(OP, B): skip((bb == ab) == yes); return false;                                   \
    case opmod(OP, AB): skip((bb == aa) == yes); return false;                                  \
    case opmod(OP, BA): skip((ba == ab) == yes); return false;                                  \
    case opmod(OP, F): skip((ba == aa && bb == ab) == yes); return false;                       \
    case opmod(OP, X): skip((bb == aa && ba == ab) == yes); return false;                       \
    case opmod(OP, I):                                                                          \
        skip((core[rb].code == core[ra].code && core[rb].raw == core[ra].raw && ba == aa && bb == ab) == yes); \
        return false;
        BRANT_COMPARE(CMP, true)
        BRANT_COMPARE(SEQ, true)
        BRANT_COMPARE(SNE, false)
#undef BRANT_COMPARE

        // SLT skips when the A register is below the B register.
        case opmod(SLT, A): skip(aa < ba); return false;
        case opmod(SLT, B): skip(ab < bb); return false;
        case opmod(SLT, AB): skip(aa < bb); return false;
        case opmod(SLT, BA): skip(ab < ba); return false;
        case opmod(SLT, F): case opmod(SLT, I): skip(aa < ba && ab < bb); return false;
        case opmod(SLT, X): skip(aa < bb && ab < ba); return false;

        // LDP and STP: the P-space cell named modulo its size; .F, .X and .I act as .B.
        case opmod(LDP, A): dst.a = pspace(aa); break;
        case opmod(LDP, B): case opmod(LDP, F): case opmod(LDP, X): case opmod(LDP, I): dst.b = pspace(ab); break;
        case opmod(LDP, AB): dst.b = pspace(aa); break;
        case opmod(LDP, BA): dst.a = pspace(ab); break;
        case opmod(STP, A): pspace(ba) = static_cast<uint16_t>(aa); push(next); return false;
        case opmod(STP, B): case opmod(STP, F): case opmod(STP, X): case opmod(STP, I):
            pspace(bb) = static_cast<uint16_t>(ab);
            push(next);
            return false;
        case opmod(STP, AB): pspace(bb) = static_cast<uint16_t>(aa); push(next); return false;
        case opmod(STP, BA): pspace(ba) = static_cast<uint16_t>(ab); push(next); return false;

        case opmod(JMP, A): case opmod(JMP, B): case opmod(JMP, AB): case opmod(JMP, BA):
        case opmod(JMP, F): case opmod(JMP, X): case opmod(JMP, I):
            push(ra);
            return false;
        case opmod(SPL, A): case opmod(SPL, B): case opmod(SPL, AB): case opmod(SPL, BA):
        case opmod(SPL, F): case opmod(SPL, X): case opmod(SPL, I):
            push(next);
            if (q.size() < m.limit) push(ra);
            return false;
        case opmod(NOP, A): case opmod(NOP, B): case opmod(NOP, AB): case opmod(NOP, BA):
        case opmod(NOP, F): case opmod(NOP, X): case opmod(NOP, I):
            push(next);
            return false;
        default:  // a modifier beyond the seven: no instruction
            return ended(q);
    }
    // The instructions that write the B operand's cell and go on to the next.
    stored();
    push(next);
    return false;
}

}  // namespace brant::rules94
