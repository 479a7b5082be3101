// One instruction of the '88 rules as a template over its cell code, and the switch that picks
// the instance. Private to the battle loop's one translation unit, mars/engine/loop.cpp.
//
// Opcode, modifier and both modes are known at compile time in each instance, so every
// instruction runs straight-line code: no test of a mode or a modifier is left at run time.
#pragma once

#ifndef BRANT_LOOP_TU
#error "mars/engine/execute.h is private to mars/engine/loop.cpp, the one file that compiles the battle loop: run a round through mars/engine/simulator.h or a RuleSet (mars/engine/ruleset.h)"
#endif

#include <cstdint>

#include "common/instruction.h"
#include "common/opcodes.h"
#include "mars/engine/core.h"
#include "mars/engine/observer.h"
#include "mars/engine/simulator.h"

// The loop of a battle is built as one function: every instruction's code is forced inline
// into the switch that picks it. Builds that instrument every access (the sanitizer and fuzz
// builds) take many minutes and gigabytes to compile that function, so they define
// BRANT_NO_FORCED_INLINE and leave the inlining to the compiler; what each instruction does
// is the same either way.
#ifdef BRANT_NO_FORCED_INLINE
#define BRANT_FORCE_INLINE
#define BRANT_LAMBDA_INLINE
#else
#define BRANT_FORCE_INLINE [[gnu::always_inline]]
#define BRANT_LAMBDA_INLINE __attribute__((always_inline))
#endif

namespace brant {

// What one instruction works on: the core and the limits that stay fixed through a round.
struct Machine {
    Cell* core;
    uint32_t size;   // cells in the core
    uint32_t mask;   // the length of every task ring, less one
    uint32_t limit;  // the most tasks one program may have
};

// The same for the plain loop of two programs, whose rings are kPairRing long: their mask is a
// constant, which leaves a register free in the loop for the queues' ends.
struct PairMachine {
    Cell* core;
    uint32_t size;
    static constexpr uint32_t mask = kPairRing - 1;
    uint32_t limit;
};

// The code of the instance of `execute` that runs a cell code. Codes that behave alike share one:
// the modifier of DAT, JMP and SPL changes nothing, nor does a mode of theirs whose operand is
// not used, unless it is a predecrement; JMZ, JMN and DJN test A for .A and .BA, B for .B and .AB,
// both for .F, .X and .I; ADD.I and SUB.I act as .F.
constexpr uint32_t instance_code(uint32_t code) {
    const int op = code_opcode(code), am = code_amode(code), bm = code_bmode(code);
    int mod = code_modifier(code);
    if (op >= kIllegalOpcode || mod >= kModifierCount) return kIllegalCode;
    auto side_effect_only = [](int mode) { return mode == PREDECREMENT ? PREDECREMENT : DIRECT; };
    const int A = static_cast<int>(Modifier::A), B = static_cast<int>(Modifier::B), F = static_cast<int>(Modifier::F);
    switch (op) {
        case DAT: return cell_code(op, F, side_effect_only(am), side_effect_only(bm));
        case JMP: case SPL: return cell_code(op, B, am, side_effect_only(bm));
        case JMZ: case JMN: case DJN:
            if (mod == static_cast<int>(Modifier::BA)) mod = A;
            if (mod == static_cast<int>(Modifier::AB)) mod = B;
            if (mod == static_cast<int>(Modifier::X) || mod == static_cast<int>(Modifier::I)) mod = F;
            return cell_code(op, mod, am, bm);
        case ADD: case SUB:
            return cell_code(op, mod == static_cast<int>(Modifier::I) ? F : mod, am, bm);
        default: return code;
    }
}

// The instances, numbered densely: which instance runs each cell code, and the code each
// instance stands for (the last one for every code that no instruction has).
struct InstanceTable {
    uint16_t of_code[kCellCodes];
    uint16_t code_of[kCellCodes];
    uint32_t count = 0;
};

constexpr InstanceTable make_instance_table() {
    InstanceTable t{};
    auto instance = [](uint32_t code) { return code < kIllegalCode ? instance_code(code) : kIllegalCode; };
    for (uint32_t code = 0; code < kIllegalCode; ++code)
        if (instance(code) == code) t.code_of[t.count++] = static_cast<uint16_t>(code);
    const uint32_t illegal = t.count++;
    for (uint32_t i = illegal; i < static_cast<uint32_t>(kCellCodes); ++i) t.code_of[i] = static_cast<uint16_t>(kIllegalCode);
    uint16_t index[kCellCodes]{};  // of each code that names an instance
    for (uint32_t i = 0; i < t.count; ++i) index[t.code_of[i]] = static_cast<uint16_t>(i);
    for (uint32_t code = 0; code < static_cast<uint32_t>(kCellCodes); ++code) t.of_code[code] = index[instance(code)];
    return t;
}

inline constexpr InstanceTable kInstances = make_instance_table();

namespace detail {

// Reduced modulo the core size, for x below twice the size. Written with the subtraction's borrow,
// so that the compiler makes it a subtraction and a conditional move, without a comparison.
[[gnu::always_inline]] inline uint32_t wrap(uint32_t x, uint32_t size) {
    uint32_t less;
    return __builtin_sub_overflow(x, size, &less) ? x : less;
}

// One less, modulo the core size.
[[gnu::always_inline]] inline uint32_t decrement(uint32_t x, uint32_t size) { return (x == 0 ? size : x) - 1; }

// The cell that an operand of mode `Mode` designates, from the cell `at` that its field names;
// a predecrement lowers the B field of that cell first, in the core.
template <int Mode, class Observer, class AnyMachine>
[[gnu::always_inline]] inline uint32_t designate(const AnyMachine& m, uint32_t at, Observer& obs) {
    if constexpr (Mode == DIRECT) {
        return at;
    } else {
        uint32_t t = m.core[at].b;
        if constexpr (Mode == PREDECREMENT) {
            t = decrement(t, m.size);
            m.core[at].b = static_cast<uint16_t>(t);
            if constexpr (Observer::kActive) obs.decremented(at, m.core[at]);
        }
        return wrap(at + t, m.size);
    }
}

}  // namespace detail

// A queue as the instructions see it: whether the task just taken was its last, tasks queued at
// its back, and its length.
[[gnu::always_inline]] inline bool queue_ended(const TaskQueue& q) { return q.head == q.tail; }
template <class AnyMachine>
[[gnu::always_inline]] inline void queue_push(TaskQueue& q, const AnyMachine& m, uint32_t at) {
    q.slots[q.tail++ & m.mask] = static_cast<uint16_t>(at);  // as TaskQueue::push, with the mask of the Machine
}
[[gnu::always_inline]] inline uint32_t queue_size(const TaskQueue& q) { return q.size(); }

// The queue of the plain loop of two programs: its next task in a register (`front`), the rest in
// the ring. Taking a task loads the one after it, a turn before it runs; a program with one task
// hands its next location from turn to turn in the register, never through memory.
struct FrontQueue {
    uint16_t* slots;
    uint32_t head, tail;  // of the ring, without `front`; head is one past tail when a turn took the last task
    uint32_t front;       // the next task
};
[[gnu::always_inline]] inline bool queue_ended(const FrontQueue& q) { return q.head == q.tail + 1; }
template <class AnyMachine>
[[gnu::always_inline]] inline void queue_push(FrontQueue& q, const AnyMachine& m, uint32_t at) {
    if (q.head == q.tail + 1) {
        // The turn took the last task: this is the next. A branch, not a selection, so that the
        // next turn need not wait for the load of a slot that the ring did not hold.
        __asm__ volatile("" : "+r"(at));
        q.front = at;
    }
    q.slots[q.tail++ & m.mask] = static_cast<uint16_t>(at);
}
[[gnu::always_inline]] inline uint32_t queue_size(const FrontQueue& q) { return q.tail - q.head + 1; }

// Runs the instruction at `pc`, which `program` took from the front of `q`, and whose cell code
// runs as `Code` (see `instance_code`). Both operands are evaluated first, A before B, into registers (the A operand's cell
// is read before the B operand's predecrement); then the instruction acts on the cell the B
// operand designates and queues what comes next at the back of `q`. Returns true when the
// program has no task left.
template <uint32_t Code, class Observer, class AnyMachine = Machine, class Queue = TaskQueue>
BRANT_FORCE_INLINE inline bool execute(const AnyMachine& m, Queue& q, const uint32_t pc, Observer& obs,
                                       const int program) {
    using detail::decrement;
    using detail::designate;
    constexpr int op = code_opcode(Code);
    constexpr int mod = code_modifier(Code);
    constexpr int amode = code_amode(Code), bmode = code_bmode(Code);
    using enum Modifier;
    constexpr Modifier M = static_cast<Modifier>(mod);
    Cell* const core = m.core;

    if constexpr (op >= kIllegalOpcode || mod >= kModifierCount) {
        if constexpr (Observer::kActive) obs.executed(program, pc, core[pc]);
        return queue_ended(q);  // the task ends
    } else {
        // The instruction's values as fetched.
        const uint32_t ia = core[pc].a, ib = core[pc].b;
        if constexpr (Observer::kActive) obs.executed(program, pc, core[pc]);
        const uint32_t size = m.size;
        auto wrap = [size](uint32_t x) { return detail::wrap(x, size); };
        auto push = [&](uint32_t at) {
            queue_push(q, m, at);
            if constexpr (Observer::kActive) obs.queued(program, at, false);
        };
        // Whether the whole cell, code included, takes part rather than its two values.
        constexpr bool whole = (op == MOV || op == CMP) && M == I;

        // The A operand: its location and the cell there as it is now. An immediate stands for
        // the instruction as fetched.
        uint32_t ra, aa, ab;
        Cell acell{};
        if constexpr (amode == IMMEDIATE) {
            ra = pc;
            aa = ia;
            ab = ib;
            if constexpr (whole) acell = core[pc];
        } else {
            ra = designate<amode>(m, wrap(pc + ia), obs);
            if constexpr (whole) {
                acell = core[ra];
                aa = acell.a;
                ab = acell.b;
            } else {
                aa = core[ra].a;
                ab = core[ra].b;
            }
        }
        // The B operand: an immediate designates the instruction's own cell as it is now.
        uint32_t rb;
        if constexpr (bmode == IMMEDIATE)
            rb = pc;
        else
            rb = designate<bmode>(m, wrap(pc + ib), obs);

        const uint32_t next = pc + 1 == size ? 0 : pc + 1;
        Cell& dst = core[rb];
        auto stored = [&] {
            if constexpr (Observer::kActive) obs.wrote(rb, dst);
        };

        if constexpr (op == DAT) {
            return queue_ended(q);
        } else if constexpr (op == MOV) {
            if constexpr (M == A) dst.a = static_cast<uint16_t>(aa);
            if constexpr (M == B) dst.b = static_cast<uint16_t>(ab);
            if constexpr (M == AB) dst.b = static_cast<uint16_t>(aa);
            if constexpr (M == BA) dst.a = static_cast<uint16_t>(ab);
            if constexpr (M == F) { dst.a = static_cast<uint16_t>(aa); dst.b = static_cast<uint16_t>(ab); }
            if constexpr (M == X) { dst.b = static_cast<uint16_t>(aa); dst.a = static_cast<uint16_t>(ab); }
            if constexpr (M == I) dst = acell;
            stored();
            push(next);
        } else if constexpr (op == ADD || op == SUB) {
            auto f = [size](uint32_t x, uint32_t y) {
                if constexpr (op == ADD) return detail::wrap(x + y, size);
                else return x >= y ? x - y : x + size - y;
            };
            const uint32_t ba = dst.a, bb = dst.b;
            if constexpr (M == A) dst.a = static_cast<uint16_t>(f(ba, aa));
            if constexpr (M == B) dst.b = static_cast<uint16_t>(f(bb, ab));
            if constexpr (M == AB) dst.b = static_cast<uint16_t>(f(bb, aa));
            if constexpr (M == BA) dst.a = static_cast<uint16_t>(f(ba, ab));
            if constexpr (M == F || M == I) {
                dst.a = static_cast<uint16_t>(f(ba, aa));
                dst.b = static_cast<uint16_t>(f(bb, ab));
            }
            if constexpr (M == X) {
                dst.b = static_cast<uint16_t>(f(bb, aa));
                dst.a = static_cast<uint16_t>(f(ba, ab));
            }
            stored();
            push(next);
        } else if constexpr (op == JMP) {
            push(ra);
        } else if constexpr (op == JMZ || op == JMN) {
            const uint32_t ba = dst.a, bb = dst.b;
            bool zero;
            if constexpr (M == A || M == BA) zero = ba == 0;
            else if constexpr (M == B || M == AB) zero = bb == 0;
            else zero = ba == 0 && bb == 0;  // JMN.F, .X and .I jump when either is not zero
            push(zero == (op == JMZ) ? ra : next);
        } else if constexpr (op == DJN) {
            const uint32_t ba = dst.a, bb = dst.b;
            bool stays;  // the decremented value becomes zero, so no jump
            if constexpr (M == A || M == BA) {
                dst.a = static_cast<uint16_t>(decrement(ba, size));
                stays = ba == 1;
            } else if constexpr (M == B || M == AB) {
                dst.b = static_cast<uint16_t>(decrement(bb, size));
                stays = bb == 1;
            } else {
                dst.b = static_cast<uint16_t>(decrement(bb, size));
                dst.a = static_cast<uint16_t>(decrement(ba, size));
                stays = ba == 1 && bb == 1;
            }
            stored();
            push(stays ? next : ra);
        } else if constexpr (op == CMP) {
            bool equal;
            if constexpr (M == A) equal = dst.a == aa;
            else if constexpr (M == B) equal = dst.b == ab;
            else if constexpr (M == AB) equal = dst.b == aa;
            else if constexpr (M == BA) equal = dst.a == ab;
            else if constexpr (M == F) equal = dst.a == aa && dst.b == ab;
            else if constexpr (M == X) equal = dst.b == aa && dst.a == ab;
            else equal = dst == acell;
            push(equal ? (next + 1 == size ? 0 : next + 1) : next);
        } else if constexpr (op == SPL) {
            push(next);
            if (queue_size(q) < m.limit) push(ra);
        }
        return false;
    }
}

// Returns `s.template operator()<Code>()` for the instance that runs a cell code: one case for
// each instance, so that each is compiled into the loop that runs it.
template <class Step>
BRANT_FORCE_INLINE inline bool dispatch(uint32_t code, Step&& s) {
#define BRANT_CASE(n) \
    case (n): return s.template operator()<kInstances.code_of[(n)]>();
#define BRANT_CASE4(n) BRANT_CASE(n) BRANT_CASE(n + 1) BRANT_CASE(n + 2) BRANT_CASE(n + 3)
#define BRANT_CASE16(n) BRANT_CASE4(n) BRANT_CASE4(n + 4) BRANT_CASE4(n + 8) BRANT_CASE4(n + 12)
#define BRANT_CASE64(n) BRANT_CASE16(n) BRANT_CASE16(n + 16) BRANT_CASE16(n + 32) BRANT_CASE16(n + 48)
#define BRANT_CASE256(n) BRANT_CASE64(n) BRANT_CASE64(n + 64) BRANT_CASE64(n + 128) BRANT_CASE64(n + 192)
    static_assert(kInstances.count <= 592, "the cases below cover every instance");
    switch (kInstances.of_code[code]) {
        BRANT_CASE256(0)
        BRANT_CASE256(256)
        BRANT_CASE64(512)
        BRANT_CASE16(576)
        default: __builtin_unreachable();  // every entry of the table names an instance
    }
#undef BRANT_CASE
#undef BRANT_CASE4
#undef BRANT_CASE16
#undef BRANT_CASE64
#undef BRANT_CASE256
}

}  // namespace brant
