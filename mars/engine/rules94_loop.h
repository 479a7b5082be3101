// The '94 rules' instruction and rounds: operands evaluated into registers, A before B, then one
// switch on opcode and modifier. Private to the '94 loop's one translation unit,
// mars/engine/loop94.cpp.
#pragma once

#ifndef BRANT_LOOP94_TU
#error "mars/engine/rules94_loop.h is private to mars/engine/loop94.cpp, the one file that compiles the '94 loop: run a round through mars/engine/rules94.h or a RuleSet (mars/engine/ruleset.h)"
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "common/instruction.h"
#include "common/opcodes.h"
#include "mars/engine/observer.h"
#include "mars/engine/pspace.h"
#include "mars/engine/rules94.h"
#include "mars/engine/simulator.h"

// The loop's instructions are forced inline into the turns that run them, unless a build that
// instruments every access (sanitizers, fuzzing) asks the compiler to choose (as the '88 loop).
#ifdef BRANT_NO_FORCED_INLINE
#define BRANT94_INLINE
#define BRANT94_LAMBDA_INLINE
#else
#define BRANT94_INLINE [[gnu::always_inline]]
#define BRANT94_LAMBDA_INLINE __attribute__((always_inline))
#endif

namespace brant::rules94 {

// What one instruction works on: the core, the limits of the round and the P-spaces.
struct Machine {
    Cell* core;
    uint32_t size;   // cells in the core
    uint32_t limit;  // the most tasks one program may have
    PSpace* pspace;
};

// A core address, a field's value or the core size as the instructions hold them: 64 bits wide, so
// that a value indexes the core with no widening between its reduction and the load.
using Word = uint64_t;

// x modulo the core size, for x below twice the size.
[[gnu::always_inline]] inline Word wrap(Word x, Word size) {
    Word less;
    return __builtin_sub_overflow(x, size, &less) ? x : less;
}
[[gnu::always_inline]] inline Word less_one(Word x, Word size) { return (x == 0 ? size : x) - 1; }
[[gnu::always_inline]] inline Word plus_one(Word x, Word size) { return x + 1 == size ? 0 : x + 1; }

// Whether a mode's pointer is the A field of the cell its field names (* { }), rather than the B field.
[[gnu::always_inline]] inline bool points_through_a(uint32_t mode) { return mode - A_INDIRECT < 3u; }

// One operand, evaluated as the reference simulator does: the cell its field names; through a
// pointer, that cell's A or B field, lowered first for a predecrement ({ <); the cell it
// designates, whose two fields are read into the registers `ra` and `rb` now; then the pointer
// raised for a postincrement (} >). Returns the cell designated. Not for an immediate operand.
// (Fields rather than the whole cell: a cell built in a register of 16-bit parts went through
// the stack, and a load of the whole of it waited for the stores of its parts.) With `Whole`,
// for MOV.I, which copies the cell as read, the cell is read whole into `whole` instead.
template <bool Whole, class Observer>
[[gnu::always_inline]] inline Word evaluate(Cell* const core, const Word size, Word at, uint32_t mode,
                                            Word& ra, Word& rb, uint64_t& whole, Observer& obs) {
    auto read = [&](const Cell& c) BRANT94_LAMBDA_INLINE {
        if constexpr (Whole) {
            std::memcpy(&whole, static_cast<const void*>(&c), sizeof whole);
        } else {
            ra = c.a;
            rb = c.b;
        }
    };
    if (mode != DIRECT) {
        Cell& holder = core[at];
        uint16_t& pointer = points_through_a(mode) ? holder.a : holder.b;
        Word t = pointer;
        if (mode == PREDECREMENT || mode == A_PREDECREMENT) {
            t = less_one(t, size);
            pointer = static_cast<uint16_t>(t);
            if constexpr (Observer::kActive) {
                if (mode == PREDECREMENT) obs.decremented(at, holder);
                else obs.wrote(at, holder);
            }
        }
        const Word target = wrap(at + t, size);
        read(core[target]);
        if (mode == B_POSTINCREMENT || mode == A_POSTINCREMENT) {
            pointer = static_cast<uint16_t>(plus_one(t, size));
            if constexpr (Observer::kActive) obs.wrote(at, holder);
        }
        return target;
    }
    read(core[at]);
    return at;
}

// A whole cell written in one store: the values `a` and `b`, and the code and raw bytes of `from`
// read together. (Four stores of its parts cost more; and since MOV.I, the loading of programs and
// the clearing of the core are all that write a code, a code is always read from one store that
// held it whole.)
[[gnu::always_inline]] inline void store_cell(Cell& to, Word a, Word b, const Cell& from) {
    static_assert(sizeof(Cell) == 8 && offsetof(Cell, b) == 2 && offsetof(Cell, code) == 4 && offsetof(Cell, raw) == 6,
                  "a cell is its four fields in order");
    uint32_t code_raw;
    std::memcpy(&code_raw, reinterpret_cast<const unsigned char*>(&from) + offsetof(Cell, code), sizeof code_raw);
    const uint64_t whole = a | (b << 16) | (static_cast<uint64_t>(code_raw) << 32);
    std::memcpy(static_cast<void*>(&to), &whole, sizeof whole);
}
// Whether two cells hold the same code and raw bytes, as CMP.I and SNE.I compare them.
[[gnu::always_inline]] inline bool same_code(const Cell& x, const Cell& y) { return x.code == y.code && x.raw == y.raw; }

// Whether the task just taken was the last of its queue.
[[gnu::always_inline]] inline bool ended(const TaskQueue& q) { return q.head == q.tail; }

// The queue of the loop of two programs, whose rings are kPairRing long (a constant mask leaves a
// register free), with its next task apart in a register (`front`), as the '88 loop's FrontQueue:
// taking a task loads the one after it a turn before it runs, and a program with one task hands
// its next location from turn to turn in the register.
struct PairQueue {
    uint16_t* slots;
    uint32_t head, tail;  // of the ring, without `front`; head is one past tail when a turn took the last task
    Word front;           // the next task
    static constexpr uint32_t mask = kPairRing - 1;

    [[gnu::always_inline]] Word take() {
        const Word pc = front;
        front = slots[head++ & mask];
        return pc;
    }
    [[gnu::always_inline]] void push(Word at) {
        if (head == tail + 1) {
            // The turn took the last task: this is the next. A branch, not a selection, so that
            // the next turn need not wait for the load of a slot the ring did not hold.
            __asm__ volatile("" : "+r"(at));
            front = at;
        }
        slots[tail++ & mask] = static_cast<uint16_t>(at);
    }
    [[gnu::always_inline]] uint32_t size() const { return tail - head + 1; }
};
[[gnu::always_inline]] inline bool ended(const PairQueue& q) { return q.head == q.tail + 1; }

// The `Fixed` of run_task for a code read from the cell.
constexpr int kAnyCode = -1;

constexpr unsigned opmod(int opcode, Modifier mod) { return static_cast<unsigned>(opcode) * 8 + static_cast<unsigned>(mod); }

// What a turn tells of the codes it writes (MOV.I's cell): nothing, but to the loop of two
// programs, which looked up the other program's next cell before the turn.
struct NoWatch {
    [[gnu::always_inline]] void wrote_code(Word) {}
};

// Runs the instruction at `pc`, which `program` took from the front of `q`. The A operand is
// evaluated with its side effects, then the B operand (an immediate B reads the instruction's
// own cell as it stands then); the instruction acts on the registers and writes the cell the B
// operand designates, telling `watch` of a code written; what comes next is queued at the back
// of `q`. Returns true when the program has no task left.
//
template <int Fixed, class Observer, class Queue, class Watch>
bool run_task(Cell* core, Word size, const Machine& m, Queue& q, Word pc, Observer& obs, int program, Watch& watch);

// `Fixed` is the cell's code when the caller knows it (a hot instance, kHotCodes), which turns
// every test of a mode or a modifier below into a constant; kAnyCode reads it from the cell.
template <int Fixed, class Observer, class Queue>
BRANT94_INLINE inline bool run_task(const Machine& m, Queue& q, const Word pc, Observer& obs,
                                    const int program) {
    NoWatch none;
    return run_task<Fixed>(m.core, m.size, m, q, pc, obs, program, none);
}

// The same with the core and its size apart from the rest of the Machine, which the instructions
// read seldom (SPL's limit, LDP's and STP's P-space): the loop of two programs keeps those two in
// registers and the Machine in memory.
template <int Fixed, class Observer, class Queue, class Watch>
BRANT94_INLINE inline bool run_task(Cell* const core, const Word size, const Machine& m, Queue& q,
                                    const Word pc, Observer& obs, const int program, Watch& watch) {
    const Cell ir = core[pc];
    if constexpr (Observer::kActive) obs.executed(program, pc, ir);
    const uint32_t code = Fixed == kAnyCode ? ir.code : static_cast<uint32_t>(Fixed);
    auto push = [&](Word at) BRANT94_LAMBDA_INLINE {
        q.push(at);
        if constexpr (Observer::kActive) obs.queued(program, at, false);
    };
    const Word next = plus_one(pc, size);
    const unsigned om = code94_opmod(static_cast<uint16_t>(code));
    if (code >= kIllegalCode94) return ended(q);
    const uint32_t amode = code94_amode(static_cast<uint16_t>(code));
    const uint32_t bmode = code94_bmode(static_cast<uint16_t>(code));

    // The A operand: its cell, and that cell as read (the instruction as fetched for an
    // immediate); its fields are the A registers. A hot MOV.I holds the cell whole instead
    // (`a_whole`): its code is the cell's as it stands at the store, since no evaluation
    // changes a code.
    constexpr bool copies_whole = Fixed != kAnyCode && code94_opmod(static_cast<uint16_t>(Fixed)) == opmod(MOV, Modifier::I) &&
                                  code94_amode(static_cast<uint16_t>(Fixed)) != IMMEDIATE;
    Word ra, aa = 0, ab = 0;
    uint64_t a_whole = 0;
    if (amode == IMMEDIATE) {
        ra = pc;
        aa = ir.a;
        ab = ir.b;
        if constexpr (copies_whole) std::memcpy(&a_whole, static_cast<const void*>(&ir), sizeof a_whole);
    } else {
        ra = evaluate<copies_whole>(core, size, wrap(pc + ir.a, size), amode, aa, ab, a_whole, obs);
    }
    // The B operand: an immediate designates the instruction's cell, read as it stands now.
    // DAT makes its side effects too.
    Word rb, ba, bb;
    if (bmode == IMMEDIATE) {
        rb = pc;
        ba = core[pc].a;
        bb = core[pc].b;
    } else {
        uint64_t unused;
        rb = evaluate<false>(core, size, wrap(pc + ir.b, size), bmode, ba, bb, unused, obs);
    }
    if (code94_opcode(static_cast<uint16_t>(code)) == DAT) return ended(q);
    Cell& dst = core[rb];
    const bool b_raised = bmode == B_POSTINCREMENT || bmode == A_POSTINCREMENT;
    auto stored = [&]() BRANT94_LAMBDA_INLINE {
        if constexpr (Observer::kActive) obs.wrote(rb, dst);
    };
    auto add = [size](Word x, Word y) BRANT94_LAMBDA_INLINE { return wrap(x + y, size); };
    auto sub = [size](Word x, Word y) BRANT94_LAMBDA_INLINE { return x >= y ? x - y : x + size - y; };
    // Both below 65,535: the product fits 32 bits, and a 32-bit division is the quicker.
    auto mul = [size](Word x, Word y) BRANT94_LAMBDA_INLINE {
        return static_cast<uint32_t>(x) * static_cast<uint32_t>(y) % static_cast<uint32_t>(size);
    };
    // Where a test picks what comes next: for a program of one task, whose next turn waits for
    // it, a branch (the guess goes on at once); for one of several, a selection (no guess to miss).
    auto pick = [&](bool yes, Word then, Word otherwise) BRANT94_LAMBDA_INLINE {
        if (ended(q)) {
            if (yes) {
                __asm__ volatile("");
                push(then);
            } else {
                push(otherwise);
            }
        } else {
            push(yes ? then : otherwise);
        }
    };
    auto skip = [&](bool yes) BRANT94_LAMBDA_INLINE { pick(yes, plus_one(next, size), next); };
    auto jump_if = [&](bool yes) BRANT94_LAMBDA_INLINE { pick(yes, ra, next); };
    auto pspace = [&](Word index) BRANT94_LAMBDA_INLINE -> uint16_t& {
        return m.pspace->at(static_cast<std::size_t>(program), static_cast<uint32_t>(index));
    };
    using enum Modifier;
    switch (om) {
        // MOV
        case opmod(MOV, I):  // the A cell's code as it stands: no evaluation changes a code
            if constexpr (copies_whole) std::memcpy(static_cast<void*>(&dst), &a_whole, sizeof a_whole);
            else store_cell(dst, aa, ab, core[ra]);
            watch.wrote_code(rb);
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
        BRANT_DIVISION(DIV, [](Word x, Word y) BRANT94_LAMBDA_INLINE { return static_cast<uint32_t>(x) / static_cast<uint32_t>(y); })
        BRANT_DIVISION(MOD, [](Word x, Word y) BRANT94_LAMBDA_INLINE { return static_cast<uint32_t>(x) % static_cast<uint32_t>(y); })
#undef BRANT_DIVISION

        // The jumps that test: their B operand's registers.
        case opmod(JMZ, A): case opmod(JMZ, BA): jump_if(ba == 0); return false;
        case opmod(JMZ, B): case opmod(JMZ, AB): jump_if(bb == 0); return false;
        case opmod(JMZ, F): case opmod(JMZ, X): case opmod(JMZ, I): jump_if(ba == 0 && bb == 0); return false;
        case opmod(JMN, A): case opmod(JMN, BA): jump_if(ba != 0); return false;
        case opmod(JMN, B): case opmod(JMN, AB): jump_if(bb != 0); return false;
        case opmod(JMN, F): case opmod(JMN, X): case opmod(JMN, I): jump_if(ba != 0 || bb != 0); return false;
        // DJN lowers the cell as it stands and tests the register, lowered (a value is 1 when
        // it is 0 lowered). The cell stands as the registers read it unless the B operand
        // raised its pointer since, which may be that cell's own field: then it is read again.
        case opmod(DJN, A): case opmod(DJN, BA): {
            const Word a = less_one(ba, size);
            dst.a = static_cast<uint16_t>(b_raised ? less_one(dst.a, size) : a);
            stored();
            jump_if(a != 0);
            return false;
        }
        case opmod(DJN, B): case opmod(DJN, AB): {
            const Word b = less_one(bb, size);
            dst.b = static_cast<uint16_t>(b_raised ? less_one(dst.b, size) : b);
            stored();
            jump_if(b != 0);
            return false;
        }
        case opmod(DJN, F): case opmod(DJN, X): case opmod(DJN, I): {
            const Word a = less_one(ba, size), b = less_one(bb, size);
            dst.b = static_cast<uint16_t>(b_raised ? less_one(dst.b, size) : b);
            dst.a = static_cast<uint16_t>(b_raised ? less_one(dst.a, size) : a);
            stored();
            jump_if((a | b) != 0);
            return false;
        }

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
        skip((same_code(core[rb], core[ra]) && ba == aa && bb == ab) == yes);                      \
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

// The code that runs a cell code as it does: the modifier of DAT, JMP, SPL and NOP changes
// nothing, nor does an immediate rather than a direct operand whose registers they never read.
constexpr uint16_t instance_code94(uint16_t code) {
    const int op = code94_opcode(code);
    if (code >= kIllegalCode94 || code94_modifier(code) >= kModifierCount) return kIllegalCode94;
    int am = code94_amode(code), bm = code94_bmode(code);
    auto unread = [](int mode) { return mode == IMMEDIATE ? static_cast<int>(DIRECT) : mode; };
    const int F = static_cast<int>(Modifier::F), B = static_cast<int>(Modifier::B);
    switch (op) {
        case DAT: return cell_code94(op, F, unread(am), unread(bm));
        case JMP: case SPL: return cell_code94(op, B, am, unread(bm));
        case NOP: return cell_code94(op, B, unread(am), unread(bm));
        default: return code;
    }
}

constexpr uint16_t hot(int opcode, Modifier mod, int amode, int bmode) {
    return cell_code94(opcode, static_cast<int>(mod), amode, bmode);
}

// The codes with an instance of their own in the loop of two programs, the commonest first: the
// 255 commonest instances run in the sample battles of today's '94 hills (the rows of
// ../shared/warriors/battles.tsv but the '88 hill's, counted by an observer, each hill's share
// weighed alike), 99.4% of the instructions run there (the first 160, 98%). Every other code runs
// through the instance that reads its code from the cell. 255 is as many as kHot's entries count.
inline constexpr uint16_t kHotCodes[] = {
    hot(MOV, Modifier::I, IMMEDIATE, DIRECT),  // MOV.I # $
    hot(SPL, Modifier::B, IMMEDIATE, DIRECT),  // SPL.B # $
    hot(DAT, Modifier::F, DIRECT, DIRECT),  // DAT.F $ $
    hot(MOV, Modifier::I, IMMEDIATE, A_INDIRECT),  // MOV.I # *
    hot(MOV, Modifier::I, DIRECT, B_POSTINCREMENT),  // MOV.I $ >
    hot(SPL, Modifier::B, IMMEDIATE, PREDECREMENT),  // SPL.B # <
    hot(MOV, Modifier::I, INDIRECT, B_POSTINCREMENT),  // MOV.I @ >
    hot(MOV, Modifier::I, IMMEDIATE, A_POSTINCREMENT),  // MOV.I # }
    hot(SPL, Modifier::B, DIRECT, DIRECT),  // SPL.B $ $
    hot(MOV, Modifier::I, DIRECT, DIRECT),  // MOV.I $ $
    hot(MOV, Modifier::I, A_POSTINCREMENT, B_POSTINCREMENT),  // MOV.I } >
    hot(MOV, Modifier::I, DIRECT, PREDECREMENT),  // MOV.I $ <
    hot(JMP, Modifier::B, IMMEDIATE, DIRECT),  // JMP.B # $
    hot(DJN, Modifier::F, DIRECT, B_POSTINCREMENT),  // DJN.F $ >
    hot(SPL, Modifier::B, IMMEDIATE, A_PREDECREMENT),  // SPL.B # {
    hot(JMP, Modifier::B, DIRECT, DIRECT),  // JMP.B $ $
    hot(MOV, Modifier::I, A_INDIRECT, B_POSTINCREMENT),  // MOV.I * >
    hot(JMP, Modifier::B, DIRECT, PREDECREMENT),  // JMP.B $ <
    hot(SPL, Modifier::B, IMMEDIATE, B_POSTINCREMENT),  // SPL.B # >
    hot(DJN, Modifier::F, DIRECT, A_PREDECREMENT),  // DJN.F $ {
    hot(MOV, Modifier::I, DIRECT, A_POSTINCREMENT),  // MOV.I $ }
    hot(DJN, Modifier::F, IMMEDIATE, PREDECREMENT),  // DJN.F # <
    hot(SPL, Modifier::B, DIRECT, PREDECREMENT),  // SPL.B $ <
    hot(MOV, Modifier::I, PREDECREMENT, PREDECREMENT),  // MOV.I < <
    hot(DJN, Modifier::F, DIRECT, PREDECREMENT),  // DJN.F $ <
    hot(DJN, Modifier::B, DIRECT, A_PREDECREMENT),  // DJN.B $ {
    hot(SPL, Modifier::B, IMMEDIATE, A_POSTINCREMENT),  // SPL.B # }
    hot(MOV, Modifier::I, PREDECREMENT, A_PREDECREMENT),  // MOV.I < {
    hot(ADD, Modifier::F, DIRECT, DIRECT),  // ADD.F $ $
    hot(MOV, Modifier::I, A_PREDECREMENT, PREDECREMENT),  // MOV.I { <
    hot(JMN, Modifier::B, DIRECT, DIRECT),  // JMN.B $ $
    hot(DAT, Modifier::F, PREDECREMENT, PREDECREMENT),  // DAT.F < <
    hot(ADD, Modifier::AB, IMMEDIATE, DIRECT),  // ADD.AB # $
    hot(SPL, Modifier::B, INDIRECT, PREDECREMENT),  // SPL.B @ <
    hot(MOV, Modifier::I, IMMEDIATE, PREDECREMENT),  // MOV.I # <
    hot(DAT, Modifier::F, PREDECREMENT, DIRECT),  // DAT.F < $
    hot(MOV, Modifier::I, DIRECT, INDIRECT),  // MOV.I $ @
    hot(DJN, Modifier::B, DIRECT, IMMEDIATE),  // DJN.B $ #
    hot(JMP, Modifier::B, IMMEDIATE, PREDECREMENT),  // JMP.B # <
    hot(SPL, Modifier::B, INDIRECT, A_POSTINCREMENT),  // SPL.B @ }
    hot(MOV, Modifier::I, A_PREDECREMENT, A_PREDECREMENT),  // MOV.I { {
    hot(MOV, Modifier::I, B_POSTINCREMENT, A_POSTINCREMENT),  // MOV.I > }
    hot(JMZ, Modifier::F, DIRECT, INDIRECT),  // JMZ.F $ @
    hot(MOV, Modifier::I, IMMEDIATE, A_PREDECREMENT),  // MOV.I # {
    hot(MOV, Modifier::I, A_POSTINCREMENT, A_POSTINCREMENT),  // MOV.I } }
    hot(DJN, Modifier::B, DIRECT, PREDECREMENT),  // DJN.B $ <
    hot(JMP, Modifier::B, IMMEDIATE, B_POSTINCREMENT),  // JMP.B # >
    hot(JMN, Modifier::B, DIRECT, INDIRECT),  // JMN.B $ @
    hot(DJN, Modifier::F, DIRECT, A_POSTINCREMENT),  // DJN.F $ }
    hot(MOV, Modifier::I, DIRECT, A_PREDECREMENT),  // MOV.I $ {
    hot(JMP, Modifier::B, DIRECT, A_POSTINCREMENT),  // JMP.B $ }
    hot(MOV, Modifier::I, B_POSTINCREMENT, DIRECT),  // MOV.I > $
    hot(MOV, Modifier::I, DIRECT, A_INDIRECT),  // MOV.I $ *
    hot(DAT, Modifier::F, B_POSTINCREMENT, DIRECT),  // DAT.F > $
    hot(SPL, Modifier::B, INDIRECT, DIRECT),  // SPL.B @ $
    hot(DAT, Modifier::F, B_POSTINCREMENT, B_POSTINCREMENT),  // DAT.F > >
    hot(MOV, Modifier::I, INDIRECT, PREDECREMENT),  // MOV.I @ <
    hot(MOV, Modifier::I, INDIRECT, A_POSTINCREMENT),  // MOV.I @ }
    hot(SPL, Modifier::B, INDIRECT, B_POSTINCREMENT),  // SPL.B @ >
    hot(JMP, Modifier::B, DIRECT, B_POSTINCREMENT),  // JMP.B $ >
    hot(MOV, Modifier::I, A_INDIRECT, PREDECREMENT),  // MOV.I * <
    hot(JMP, Modifier::B, DIRECT, A_PREDECREMENT),  // JMP.B $ {
    hot(JMP, Modifier::B, INDIRECT, B_POSTINCREMENT),  // JMP.B @ >
    hot(ADD, Modifier::AB, IMMEDIATE, IMMEDIATE),  // ADD.AB # #
    hot(JMZ, Modifier::F, DIRECT, PREDECREMENT),  // JMZ.F $ <
    hot(SPL, Modifier::B, DIRECT, B_POSTINCREMENT),  // SPL.B $ >
    hot(ADD, Modifier::A, IMMEDIATE, DIRECT),  // ADD.A # $
    hot(SPL, Modifier::B, INDIRECT, A_PREDECREMENT),  // SPL.B @ {
    hot(SUB, Modifier::F, DIRECT, DIRECT),  // SUB.F $ $
    hot(MOV, Modifier::I, A_POSTINCREMENT, PREDECREMENT),  // MOV.I } <
    hot(SPL, Modifier::B, DIRECT, A_PREDECREMENT),  // SPL.B $ {
    hot(MOV, Modifier::I, INDIRECT, A_PREDECREMENT),  // MOV.I @ {
    hot(MOV, Modifier::I, PREDECREMENT, DIRECT),  // MOV.I < $
    hot(ADD, Modifier::AB, IMMEDIATE, INDIRECT),  // ADD.AB # @
    hot(DJN, Modifier::A, DIRECT, DIRECT),  // DJN.A $ $
    hot(DJN, Modifier::F, IMMEDIATE, A_PREDECREMENT),  // DJN.F # {
    hot(MOV, Modifier::I, B_POSTINCREMENT, A_PREDECREMENT),  // MOV.I > {
    hot(MOV, Modifier::AB, IMMEDIATE, IMMEDIATE),  // MOV.AB # #
    hot(DJN, Modifier::A, DIRECT, PREDECREMENT),  // DJN.A $ <
    hot(JMZ, Modifier::B, DIRECT, INDIRECT),  // JMZ.B $ @
    hot(MOV, Modifier::I, A_INDIRECT, A_PREDECREMENT),  // MOV.I * {
    hot(DAT, Modifier::F, DIRECT, B_POSTINCREMENT),  // DAT.F $ >
    hot(SNE, Modifier::I, DIRECT, DIRECT),  // SNE.I $ $
    hot(SUB, Modifier::X, IMMEDIATE, DIRECT),  // SUB.X # $
    hot(MOV, Modifier::I, A_INDIRECT, A_POSTINCREMENT),  // MOV.I * }
    hot(MOV, Modifier::I, A_PREDECREMENT, DIRECT),  // MOV.I { $
    hot(DJN, Modifier::B, DIRECT, DIRECT),  // DJN.B $ $
    hot(MOV, Modifier::I, B_POSTINCREMENT, B_POSTINCREMENT),  // MOV.I > >
    hot(MOV, Modifier::I, B_POSTINCREMENT, PREDECREMENT),  // MOV.I > <
    hot(JMP, Modifier::B, IMMEDIATE, A_PREDECREMENT),  // JMP.B # {
    hot(STP, Modifier::AB, IMMEDIATE, IMMEDIATE),  // STP.AB # #
    hot(ADD, Modifier::F, DIRECT, INDIRECT),  // ADD.F $ @
    hot(SPL, Modifier::B, IMMEDIATE, INDIRECT),  // SPL.B # @
    hot(JMZ, Modifier::F, DIRECT, A_INDIRECT),  // JMZ.F $ *
    hot(MOV, Modifier::I, A_INDIRECT, INDIRECT),  // MOV.I * @
    hot(JMZ, Modifier::F, DIRECT, B_POSTINCREMENT),  // JMZ.F $ >
    hot(SUB, Modifier::F, DIRECT, INDIRECT),  // SUB.F $ @
    hot(DAT, Modifier::F, PREDECREMENT, A_PREDECREMENT),  // DAT.F < {
    hot(MOV, Modifier::I, PREDECREMENT, A_POSTINCREMENT),  // MOV.I < }
    hot(JMP, Modifier::B, A_PREDECREMENT, A_POSTINCREMENT),  // JMP.B { }
    hot(MOV, Modifier::AB, IMMEDIATE, DIRECT),  // MOV.AB # $
    hot(DJN, Modifier::I, IMMEDIATE, PREDECREMENT),  // DJN.I # <
    hot(ADD, Modifier::AB, A_PREDECREMENT, A_POSTINCREMENT),  // ADD.AB { }
    hot(MOV, Modifier::I, IMMEDIATE, B_POSTINCREMENT),  // MOV.I # >
    hot(JMZ, Modifier::B, INDIRECT, DIRECT),  // JMZ.B @ $
    hot(DJN, Modifier::BA, IMMEDIATE, IMMEDIATE),  // DJN.BA # #
    hot(JMN, Modifier::F, DIRECT, INDIRECT),  // JMN.F $ @
    hot(SPL, Modifier::B, DIRECT, A_POSTINCREMENT),  // SPL.B $ }
    hot(DJN, Modifier::F, IMMEDIATE, DIRECT),  // DJN.F # $
    hot(MOV, Modifier::I, PREDECREMENT, B_POSTINCREMENT),  // MOV.I < >
    hot(JMZ, Modifier::B, DIRECT, A_INDIRECT),  // JMZ.B $ *
    hot(JMZ, Modifier::B, DIRECT, DIRECT),  // JMZ.B $ $
    hot(DAT, Modifier::F, DIRECT, A_PREDECREMENT),  // DAT.F $ {
    hot(SPL, Modifier::B, IMMEDIATE, A_INDIRECT),  // SPL.B # *
    hot(CMP, Modifier::I, DIRECT, DIRECT),  // CMP.I $ $
    hot(MOV, Modifier::I, INDIRECT, INDIRECT),  // MOV.I @ @
    hot(ADD, Modifier::BA, A_PREDECREMENT, A_PREDECREMENT),  // ADD.BA { {
    hot(DJN, Modifier::A, DIRECT, A_POSTINCREMENT),  // DJN.A $ }
    hot(JMN, Modifier::F, DIRECT, B_POSTINCREMENT),  // JMN.F $ >
    hot(DAT, Modifier::F, A_PREDECREMENT, B_POSTINCREMENT),  // DAT.F { >
    hot(DAT, Modifier::F, DIRECT, A_POSTINCREMENT),  // DAT.F $ }
    hot(STP, Modifier::B, IMMEDIATE, A_PREDECREMENT),  // STP.B # {
    hot(MOV, Modifier::I, A_POSTINCREMENT, A_PREDECREMENT),  // MOV.I } {
    hot(SUB, Modifier::AB, IMMEDIATE, DIRECT),  // SUB.AB # $
    hot(DAT, Modifier::F, PREDECREMENT, B_POSTINCREMENT),  // DAT.F < >
    hot(MOV, Modifier::I, A_PREDECREMENT, A_POSTINCREMENT),  // MOV.I { }
    hot(JMP, Modifier::B, INDIRECT, DIRECT),  // JMP.B @ $
    hot(DAT, Modifier::F, B_POSTINCREMENT, A_PREDECREMENT),  // DAT.F > {
    hot(DJN, Modifier::B, DIRECT, B_POSTINCREMENT),  // DJN.B $ >
    hot(DAT, Modifier::F, A_POSTINCREMENT, B_POSTINCREMENT),  // DAT.F } >
    hot(DJN, Modifier::I, DIRECT, PREDECREMENT),  // DJN.I $ <
    hot(MOV, Modifier::I, A_PREDECREMENT, B_POSTINCREMENT),  // MOV.I { >
    hot(STP, Modifier::B, B_POSTINCREMENT, IMMEDIATE),  // STP.B > #
    hot(SPL, Modifier::B, A_PREDECREMENT, A_POSTINCREMENT),  // SPL.B { }
    hot(SEQ, Modifier::I, A_INDIRECT, INDIRECT),  // SEQ.I * @
    hot(JMZ, Modifier::B, DIRECT, IMMEDIATE),  // JMZ.B $ #
    hot(DJN, Modifier::BA, IMMEDIATE, PREDECREMENT),  // DJN.BA # <
    hot(SPL, Modifier::B, A_POSTINCREMENT, A_PREDECREMENT),  // SPL.B } {
    hot(DJN, Modifier::X, DIRECT, A_PREDECREMENT),  // DJN.X $ {
    hot(JMP, Modifier::B, DIRECT, INDIRECT),  // JMP.B $ @
    hot(DJN, Modifier::F, DIRECT, DIRECT),  // DJN.F $ $
    hot(DAT, Modifier::F, B_POSTINCREMENT, A_POSTINCREMENT),  // DAT.F > }
    hot(DAT, Modifier::F, DIRECT, A_INDIRECT),  // DAT.F $ *
    hot(SLT, Modifier::A, IMMEDIATE, DIRECT),  // SLT.A # $
    hot(SUB, Modifier::AB, IMMEDIATE, IMMEDIATE),  // SUB.AB # #
    hot(SNE, Modifier::I, A_INDIRECT, INDIRECT),  // SNE.I * @
    hot(ADD, Modifier::F, IMMEDIATE, DIRECT),  // ADD.F # $
    hot(DJN, Modifier::A, IMMEDIATE, PREDECREMENT),  // DJN.A # <
    hot(SUB, Modifier::X, A_INDIRECT, INDIRECT),  // SUB.X * @
    hot(MOV, Modifier::I, A_POSTINCREMENT, INDIRECT),  // MOV.I } @
    hot(CMP, Modifier::I, PREDECREMENT, PREDECREMENT),  // CMP.I < <
    hot(JMZ, Modifier::F, DIRECT, DIRECT),  // JMZ.F $ $
    hot(MUL, Modifier::F, PREDECREMENT, A_INDIRECT),  // MUL.F < *
    hot(ADD, Modifier::X, DIRECT, DIRECT),  // ADD.X $ $
    hot(DJN, Modifier::F, INDIRECT, A_PREDECREMENT),  // DJN.F @ {
    hot(SEQ, Modifier::I, DIRECT, DIRECT),  // SEQ.I $ $
    hot(JMZ, Modifier::A, DIRECT, A_INDIRECT),  // JMZ.A $ *
    hot(MOV, Modifier::I, INDIRECT, A_INDIRECT),  // MOV.I @ *
    hot(ADD, Modifier::X, IMMEDIATE, A_PREDECREMENT),  // ADD.X # {
    hot(MOV, Modifier::I, B_POSTINCREMENT, INDIRECT),  // MOV.I > @
    hot(DAT, Modifier::F, DIRECT, PREDECREMENT),  // DAT.F $ <
    hot(ADD, Modifier::F, A_PREDECREMENT, A_POSTINCREMENT),  // ADD.F { }
    hot(ADD, Modifier::I, DIRECT, DIRECT),  // ADD.I $ $
    hot(CMP, Modifier::I, A_POSTINCREMENT, B_POSTINCREMENT),  // CMP.I } >
    hot(DJN, Modifier::F, INDIRECT, PREDECREMENT),  // DJN.F @ <
    hot(MOV, Modifier::A, IMMEDIATE, DIRECT),  // MOV.A # $
    hot(ADD, Modifier::A, IMMEDIATE, A_PREDECREMENT),  // ADD.A # {
    hot(SLT, Modifier::B, DIRECT, IMMEDIATE),  // SLT.B $ #
    hot(DJN, Modifier::AB, A_PREDECREMENT, A_POSTINCREMENT),  // DJN.AB { }
    hot(DJN, Modifier::A, DIRECT, A_PREDECREMENT),  // DJN.A $ {
    hot(JMP, Modifier::B, A_INDIRECT, DIRECT),  // JMP.B * $
    hot(MOV, Modifier::I, A_PREDECREMENT, INDIRECT),  // MOV.I { @
    hot(STP, Modifier::I, IMMEDIATE, A_POSTINCREMENT),  // STP.I # }
    hot(DAT, Modifier::F, A_PREDECREMENT, A_PREDECREMENT),  // DAT.F { {
    hot(DAT, Modifier::F, A_PREDECREMENT, DIRECT),  // DAT.F { $
    hot(SUB, Modifier::F, IMMEDIATE, DIRECT),  // SUB.F # $
    hot(DJN, Modifier::I, DIRECT, DIRECT),  // DJN.I $ $
    hot(JMN, Modifier::B, A_POSTINCREMENT, A_INDIRECT),  // JMN.B } *
    hot(DJN, Modifier::F, A_INDIRECT, PREDECREMENT),  // DJN.F * <
    hot(DAT, Modifier::F, INDIRECT, DIRECT),  // DAT.F @ $
    hot(MOD, Modifier::I, A_POSTINCREMENT, A_PREDECREMENT),  // MOD.I } {
    hot(JMP, Modifier::B, IMMEDIATE, A_POSTINCREMENT),  // JMP.B # }
    hot(DAT, Modifier::F, PREDECREMENT, A_POSTINCREMENT),  // DAT.F < }
    hot(SNE, Modifier::X, A_INDIRECT, B_POSTINCREMENT),  // SNE.X * >
    hot(DAT, Modifier::F, B_POSTINCREMENT, PREDECREMENT),  // DAT.F > <
    hot(SPL, Modifier::B, B_POSTINCREMENT, B_POSTINCREMENT),  // SPL.B > >
    hot(JMP, Modifier::B, INDIRECT, PREDECREMENT),  // JMP.B @ <
    hot(STP, Modifier::AB, B_POSTINCREMENT, IMMEDIATE),  // STP.AB > #
    hot(SPL, Modifier::B, A_PREDECREMENT, DIRECT),  // SPL.B { $
    hot(DJN, Modifier::I, DIRECT, A_POSTINCREMENT),  // DJN.I $ }
    hot(JMN, Modifier::A, DIRECT, DIRECT),  // JMN.A $ $
    hot(JMZ, Modifier::B, DIRECT, PREDECREMENT),  // JMZ.B $ <
    hot(JMN, Modifier::F, DIRECT, PREDECREMENT),  // JMN.F $ <
    hot(JMZ, Modifier::B, DIRECT, A_POSTINCREMENT),  // JMZ.B $ }
    hot(DJN, Modifier::B, DIRECT, INDIRECT),  // DJN.B $ @
    hot(MOV, Modifier::B, DIRECT, IMMEDIATE),  // MOV.B $ #
    hot(ADD, Modifier::I, A_POSTINCREMENT, A_POSTINCREMENT),  // ADD.I } }
    hot(DAT, Modifier::F, A_POSTINCREMENT, PREDECREMENT),  // DAT.F } <
    hot(DJN, Modifier::A, DIRECT, B_POSTINCREMENT),  // DJN.A $ >
    hot(DJN, Modifier::I, INDIRECT, A_POSTINCREMENT),  // DJN.I @ }
    hot(DJN, Modifier::F, INDIRECT, B_POSTINCREMENT),  // DJN.F @ >
    hot(JMZ, Modifier::F, DIRECT, A_POSTINCREMENT),  // JMZ.F $ }
    hot(JMZ, Modifier::A, DIRECT, DIRECT),  // JMZ.A $ $
    hot(ADD, Modifier::A, IMMEDIATE, INDIRECT),  // ADD.A # @
    hot(MOV, Modifier::I, A_POSTINCREMENT, DIRECT),  // MOV.I } $
    hot(DAT, Modifier::F, A_INDIRECT, PREDECREMENT),  // DAT.F * <
    hot(DAT, Modifier::F, A_INDIRECT, A_PREDECREMENT),  // DAT.F * {
    hot(SNE, Modifier::F, DIRECT, DIRECT),  // SNE.F $ $
    hot(CMP, Modifier::A, DIRECT, DIRECT),  // CMP.A $ $
    hot(SNE, Modifier::I, B_POSTINCREMENT, B_POSTINCREMENT),  // SNE.I > >
    hot(MOV, Modifier::F, DIRECT, B_POSTINCREMENT),  // MOV.F $ >
    hot(DJN, Modifier::X, DIRECT, DIRECT),  // DJN.X $ $
    hot(SNE, Modifier::F, A_INDIRECT, INDIRECT),  // SNE.F * @
    hot(SEQ, Modifier::F, A_INDIRECT, INDIRECT),  // SEQ.F * @
    hot(MOV, Modifier::I, B_POSTINCREMENT, A_INDIRECT),  // MOV.I > *
    hot(MUL, Modifier::AB, IMMEDIATE, DIRECT),  // MUL.AB # $
    hot(SLT, Modifier::B, INDIRECT, IMMEDIATE),  // SLT.B @ #
    hot(SNE, Modifier::X, A_INDIRECT, INDIRECT),  // SNE.X * @
    hot(SNE, Modifier::I, B_POSTINCREMENT, A_PREDECREMENT),  // SNE.I > {
    hot(DJN, Modifier::I, DIRECT, A_PREDECREMENT),  // DJN.I $ {
    hot(JMP, Modifier::B, B_POSTINCREMENT, A_POSTINCREMENT),  // JMP.B > }
    hot(JMN, Modifier::A, DIRECT, A_PREDECREMENT),  // JMN.A $ {
    hot(MOV, Modifier::I, A_PREDECREMENT, A_INDIRECT),  // MOV.I { *
    hot(ADD, Modifier::I, IMMEDIATE, A_POSTINCREMENT),  // ADD.I # }
    hot(SUB, Modifier::AB, DIRECT, DIRECT),  // SUB.AB $ $
    hot(SNE, Modifier::X, DIRECT, DIRECT),  // SNE.X $ $
    hot(SPL, Modifier::B, A_INDIRECT, B_POSTINCREMENT),  // SPL.B * >
    hot(DJN, Modifier::AB, DIRECT, A_PREDECREMENT),  // DJN.AB $ {
    hot(DIV, Modifier::F, INDIRECT, PREDECREMENT),  // DIV.F @ <
    hot(SPL, Modifier::B, A_INDIRECT, DIRECT),  // SPL.B * $
    hot(ADD, Modifier::AB, DIRECT, IMMEDIATE),  // ADD.AB $ #
    hot(JMZ, Modifier::F, DIRECT, A_PREDECREMENT),  // JMZ.F $ {
    hot(JMP, Modifier::B, INDIRECT, A_PREDECREMENT),  // JMP.B @ {
    hot(SNE, Modifier::AB, IMMEDIATE, DIRECT),  // SNE.AB # $
    hot(MOV, Modifier::BA, A_POSTINCREMENT, IMMEDIATE),  // MOV.BA } #
    hot(JMN, Modifier::A, DIRECT, A_INDIRECT),  // JMN.A $ *
    hot(DAT, Modifier::F, A_PREDECREMENT, PREDECREMENT),  // DAT.F { <
    hot(DJN, Modifier::B, DIRECT, A_POSTINCREMENT),  // DJN.B $ }
    hot(JMZ, Modifier::A, INDIRECT, DIRECT),  // JMZ.A @ $
    hot(JMZ, Modifier::A, DIRECT, B_POSTINCREMENT),  // JMZ.A $ >
    hot(SNE, Modifier::I, PREDECREMENT, PREDECREMENT),  // SNE.I < <
    hot(JMN, Modifier::B, DIRECT, IMMEDIATE),  // JMN.B $ #
    hot(DAT, Modifier::F, A_POSTINCREMENT, A_POSTINCREMENT),  // DAT.F } }
    hot(NOP, Modifier::B, INDIRECT, A_PREDECREMENT),  // NOP.B @ {
    hot(SNE, Modifier::F, B_POSTINCREMENT, B_POSTINCREMENT),  // SNE.F > >
    hot(JMN, Modifier::AB, DIRECT, IMMEDIATE),  // JMN.AB $ #
    hot(JMP, Modifier::B, INDIRECT, A_POSTINCREMENT),  // JMP.B @ }
    hot(JMN, Modifier::X, DIRECT, IMMEDIATE),  // JMN.X $ #
    hot(SLT, Modifier::AB, IMMEDIATE, INDIRECT),  // SLT.AB # @
    hot(ADD, Modifier::B, DIRECT, DIRECT),  // ADD.B $ $
    hot(MOD, Modifier::I, B_POSTINCREMENT, B_POSTINCREMENT),  // MOD.I > >
    hot(JMZ, Modifier::F, INDIRECT, INDIRECT),  // JMZ.F @ @
    hot(MOV, Modifier::F, DIRECT, INDIRECT),  // MOV.F $ @
    hot(SNE, Modifier::I, A_INDIRECT, PREDECREMENT),  // SNE.I * <
    hot(DJN, Modifier::F, DIRECT, A_INDIRECT),  // DJN.F $ *
};
constexpr int kHotCount = static_cast<int>(std::size(kHotCodes));
static_assert(kHotCount <= 255, "a hot code's place, plus one, fits kHot's entries");

// For each cell code, 1 + its place in kHotCodes, or 0 for the others.
struct HotTable {
    uint8_t of_code[kIllegalCode94 + 1];
};

constexpr HotTable make_hot_table() {
    HotTable hot{};  // first each hot code's own entry, then every code's from its instance's
    for (int k = 0; k < kHotCount; ++k) hot.of_code[kHotCodes[k]] = static_cast<uint8_t>(k + 1);
    HotTable t{};
    for (uint32_t code = 0; code <= kIllegalCode94; ++code)
        t.of_code[code] = hot.of_code[instance_code94(static_cast<uint16_t>(code))];
    return t;
}

inline constexpr HotTable kHot = make_hot_table();

// The places in kHotCodes, for the loop's labels.
#define BRANT94_EACH_HOT(X) \
    X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) \
    X(16) X(17) X(18) X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29) X(30) X(31) \
    X(32) X(33) X(34) X(35) X(36) X(37) X(38) X(39) X(40) X(41) X(42) X(43) X(44) X(45) X(46) X(47) \
    X(48) X(49) X(50) X(51) X(52) X(53) X(54) X(55) X(56) X(57) X(58) X(59) X(60) X(61) X(62) X(63) \
    X(64) X(65) X(66) X(67) X(68) X(69) X(70) X(71) X(72) X(73) X(74) X(75) X(76) X(77) X(78) X(79) \
    X(80) X(81) X(82) X(83) X(84) X(85) X(86) X(87) X(88) X(89) X(90) X(91) X(92) X(93) X(94) X(95) \
    X(96) X(97) X(98) X(99) X(100) X(101) X(102) X(103) X(104) X(105) X(106) X(107) X(108) X(109) X(110) X(111) \
    X(112) X(113) X(114) X(115) X(116) X(117) X(118) X(119) X(120) X(121) X(122) X(123) X(124) X(125) X(126) X(127) \
    X(128) X(129) X(130) X(131) X(132) X(133) X(134) X(135) X(136) X(137) X(138) X(139) X(140) X(141) X(142) X(143) \
    X(144) X(145) X(146) X(147) X(148) X(149) X(150) X(151) X(152) X(153) X(154) X(155) X(156) X(157) X(158) X(159) \
    X(160) X(161) X(162) X(163) X(164) X(165) X(166) X(167) X(168) X(169) X(170) X(171) X(172) X(173) X(174) X(175) \
    X(176) X(177) X(178) X(179) X(180) X(181) X(182) X(183) X(184) X(185) X(186) X(187) X(188) X(189) X(190) X(191) \
    X(192) X(193) X(194) X(195) X(196) X(197) X(198) X(199) X(200) X(201) X(202) X(203) X(204) X(205) X(206) X(207) \
    X(208) X(209) X(210) X(211) X(212) X(213) X(214) X(215) X(216) X(217) X(218) X(219) X(220) X(221) X(222) X(223) \
    X(224) X(225) X(226) X(227) X(228) X(229) X(230) X(231) X(232) X(233) X(234) X(235) X(236) X(237) X(238) X(239) \
    X(240) X(241) X(242) X(243) X(244) X(245) X(246) X(247) X(248) X(249) X(250) X(251) X(252) X(253) X(254)

}  // namespace brant::rules94
