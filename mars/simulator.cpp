// Executing instructions with in-register operand evaluation, and running rounds.
#include "mars/simulator.h"

#include <algorithm>
#include <bit>

#include "common/opcodes.h"
#include "mars/recorder.h"

namespace brant {

std::vector<uint32_t> TaskQueue::contents() const {
    std::vector<uint32_t> out;
    for (uint32_t i = head; i != tail; ++i) out.push_back(slots[i & mask]);
    return out;
}

void mars_init(Mars& m, uint32_t coresize, uint32_t processes, std::size_t programs) {
    m.coresize = coresize;
    m.processes = processes;
    m.core.assign(coresize, kEmptyCell);
    // One slot more than the limit: SPL queues the next instruction before it checks the count.
    uint32_t length = std::bit_ceil(processes + 1u);
    m.tasks.assign(programs, TaskQueue{});
    for (TaskQueue& q : m.tasks) {
        q.slots.assign(length, 0);
        q.mask = length - 1;
        q.limit = processes;
    }
    m.next.assign(programs, 0);
}

void clear_core(Mars& m) {
    std::fill(m.core.begin(), m.core.end(), kEmptyCell);
    for (TaskQueue& q : m.tasks) q.clear();
}

void place_program(Mars& m, std::size_t program, const std::vector<Cell>& code, uint32_t position,
                   uint32_t start) {
    uint32_t at = position;
    for (const Cell& c : code) {
        m.core[at] = c;
        if (++at == m.coresize) at = 0;
    }
    m.tasks[program].push((position + start) % m.coresize);
}

namespace {

// Where the operands of the cell `ir` at `pc` lead: the A pointer with the A and B values of
// the cell it designates (read now, before the B operand is evaluated), and the B pointer.
// A predecrement is written to the core as it is evaluated.
struct Operands {
    uint32_t ra, aa, ab, rb;
};

template <class Observer>
[[gnu::always_inline]] inline Operands evaluate(Cell* const core, const uint32_t size, uint32_t pc, Cell ir,
                                                Observer& obs) {
    auto wrap = [size](uint32_t x) { return x >= size ? x - size : x; };
    // The cell a direct, indirect or predecrement operand designates, from the cell `at` that its
    // field names; a predecrement lowers that cell's B field first.
    auto target = [&](uint32_t at, int mode) {
        if (mode != DIRECT) {
            uint32_t t = core[at].b;
            if (mode == PREDECREMENT) {
                t = (t == 0 ? size : t) - 1;
                core[at].b = static_cast<uint16_t>(t);
                if constexpr (Observer::kActive) obs.wrote(at, core[at]);
            }
            at = wrap(at + t);
        }
        return at;
    };
    Operands o;
    const int amode = (ir.code >> 2) & 3, bmode = ir.code & 3;
    if (amode == IMMEDIATE) {
        o.ra = pc;
        o.aa = ir.a;
        o.ab = ir.b;
    } else {
        o.ra = target(wrap(pc + ir.a), amode);
        o.aa = core[o.ra].a;
        o.ab = core[o.ra].b;
    }
    // The B operand of an immediate is the cell as it is now.
    o.rb = bmode == IMMEDIATE ? pc : target(wrap(pc + ir.b), bmode);
    return o;
}

// Carries out the instruction that `OpMod` (opcode * 8 + modifier) names, once its operands are
// evaluated: it acts on the registers and on the cell the B operand designates, and queues what
// comes next.
template <unsigned OpMod, class Observer>
[[gnu::always_inline]] inline void act(Cell* const core, const uint32_t size, TaskQueue& q, uint32_t pc,
                                       const Operands& o, int program, Observer& obs) {
    constexpr int op = OpMod >> 3;
    constexpr auto mod = static_cast<Modifier>(OpMod & 7);
    if constexpr (op >= kIllegalOpcode || (OpMod & 7) >= kModifierCount) {
        return;  // the task ends
    } else {
        auto wrap = [size](uint32_t x) { return x >= size ? x - size : x; };
        auto sub = [size](uint32_t x, uint32_t y) { return x >= y ? x - y : x + size - y; };
        const uint32_t ra = o.ra, aa = o.aa, ab = o.ab, rb = o.rb;
        Cell& dst = core[rb];
        const uint32_t ba = dst.a, bb = dst.b;  // B operand's A and B values
        const uint32_t next = pc + 1 == size ? 0 : pc + 1;
        auto set_a = [&dst](uint32_t v) { dst.a = static_cast<uint16_t>(v); };
        auto set_b = [&dst](uint32_t v) { dst.b = static_cast<uint16_t>(v); };
        // A task added at the back of the queue, and the store into the B operand's cell.
        auto push = [&](uint32_t location) __attribute__((always_inline)) {
            q.push(location);
            if constexpr (Observer::kActive) obs.queued(program, location, false);
        };
        auto stored = [&]() __attribute__((always_inline)) {
            if constexpr (Observer::kActive) obs.wrote(rb, dst);
        };

        if constexpr (op == DAT) {
            return;
        } else if constexpr (op == MOV) {
            if constexpr (mod == Modifier::A) set_a(aa);
            if constexpr (mod == Modifier::B) set_b(ab);
            if constexpr (mod == Modifier::AB) set_b(aa);
            if constexpr (mod == Modifier::BA) set_a(ab);
            if constexpr (mod == Modifier::F) { set_a(aa); set_b(ab); }
            if constexpr (mod == Modifier::X) { set_b(aa); set_a(ab); }
            if constexpr (mod == Modifier::I) {
                dst = core[ra];
                set_b(ab);
                set_a(aa);
            }
            stored();
        } else if constexpr (op == ADD || op == SUB) {
            auto f = [&](uint32_t x, uint32_t y) { return op == ADD ? wrap(x + y) : sub(x, y); };
            if constexpr (mod == Modifier::A) set_a(f(ba, aa));
            if constexpr (mod == Modifier::B) set_b(f(bb, ab));
            if constexpr (mod == Modifier::AB) set_b(f(bb, aa));
            if constexpr (mod == Modifier::BA) set_a(f(ba, ab));
            if constexpr (mod == Modifier::F || mod == Modifier::I) { set_a(f(ba, aa)); set_b(f(bb, ab)); }
            if constexpr (mod == Modifier::X) { set_b(f(bb, aa)); set_a(f(ba, ab)); }
            stored();
        } else if constexpr (op == JMP) {
            push(ra);
            return;
        } else if constexpr (op == JMZ || op == JMN) {
            bool zero;
            if constexpr (mod == Modifier::A || mod == Modifier::BA) zero = ba == 0;
            else if constexpr (mod == Modifier::B || mod == Modifier::AB) zero = bb == 0;
            else zero = ba == 0 && bb == 0;  // JMN.F, .X and .I jump when either is not zero
            if (zero == (op == JMZ)) {
                push(ra);
                return;
            }
        } else if constexpr (op == DJN) {
            bool stays;  // the decremented value becomes zero, so no jump
            if constexpr (mod == Modifier::A || mod == Modifier::BA) {
                set_a((dst.a == 0 ? size : dst.a) - 1);
                stays = ba == 1;
            } else if constexpr (mod == Modifier::B || mod == Modifier::AB) {
                set_b((dst.b == 0 ? size : dst.b) - 1);
                stays = bb == 1;
            } else {
                set_b((dst.b == 0 ? size : dst.b) - 1);
                set_a((dst.a == 0 ? size : dst.a) - 1);
                stays = ba == 1 && bb == 1;
            }
            stored();
            if (!stays) {
                push(ra);
                return;
            }
        } else if constexpr (op == CMP) {
            bool equal;
            if constexpr (mod == Modifier::A) equal = ba == aa;
            else if constexpr (mod == Modifier::B) equal = bb == ab;
            else if constexpr (mod == Modifier::AB) equal = bb == aa;
            else if constexpr (mod == Modifier::BA) equal = ba == ab;
            else if constexpr (mod == Modifier::F) equal = ba == aa && bb == ab;
            else if constexpr (mod == Modifier::X) equal = bb == aa && ba == ab;
            else equal = dst.code == core[ra].code && dst.raw == core[ra].raw && ba == aa && bb == ab;
            if (equal) {
                push(next + 1 == size ? 0 : next + 1);
                return;
            }
        } else if constexpr (op == SPL) {
            push(next);
            if (q.size() < q.limit) push(ra);
            return;
        }
        push(next);
    }
}

// One case per opcode and modifier, so that each instruction's code is compiled into the loop
// that runs it.
#define BRANT_CASE1(n) \
    case (n): act<(n)>(core, size, q, pc, o, program, obs); break;
#define BRANT_CASE8(n)                                                                                \
    BRANT_CASE1(n) BRANT_CASE1(n + 1) BRANT_CASE1(n + 2) BRANT_CASE1(n + 3) BRANT_CASE1(n + 4) \
        BRANT_CASE1(n + 5) BRANT_CASE1(n + 6) BRANT_CASE1(n + 7)

static_assert(kIllegalOpcode * 8 == 80, "the cases below cover every legal opcode and modifier");

template <class Observer>
[[gnu::always_inline]] inline void run_next(Cell* const core, const uint32_t size, TaskQueue& q, int program,
                                            Observer& obs) {
    const uint32_t pc = q.pop();
    const Cell ir = core[pc];
    if constexpr (Observer::kActive) obs.executed(program, pc, ir);
    if (ir.code >= cell_code(kIllegalOpcode, 0, 0, 0)) return;  // the task ends
    const Operands o = evaluate(core, size, pc, ir, obs);
    switch (ir.code >> 4) {
        BRANT_CASE8(0)
        BRANT_CASE8(8)
        BRANT_CASE8(16)
        BRANT_CASE8(24)
        BRANT_CASE8(32)
        BRANT_CASE8(40)
        BRANT_CASE8(48)
        BRANT_CASE8(56)
        BRANT_CASE8(64)
        BRANT_CASE8(72)
        default: break;
    }
}

#undef BRANT_CASE1
#undef BRANT_CASE8

}  // namespace

void step(Mars& m, std::size_t program) {
    NoObserver none;
    run_next(m.core.data(), m.coresize, m.tasks[program], static_cast<int>(program), none);
}

RoundEnd run_round(Mars& m, std::size_t first, uint64_t cycles) {
    NoObserver none;
    return run_round(m, first, cycles, none);
}

template <class Observer>
RoundEnd run_round(Mars& m, std::size_t first, uint64_t cycles, Observer& obs) {
    const std::size_t n = m.tasks.size();
    RoundEnd end;
    end.died_among.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) m.next[i] = static_cast<uint32_t>(i + 1 == n ? 0 : i + 1);
    uint32_t left = static_cast<uint32_t>(n);
    // Turns left in the round, for all programs together. A death takes away the dead
    // program's share of what is left.
    int64_t turns = static_cast<int64_t>(n * cycles);
    Cell* const core = m.core.data();
    const uint32_t size = m.coresize;
    if (n == 2) {
        // The usual battle, in a shorter loop that takes the two programs' turns in pairs. The
        // first death ends the round.
        TaskQueue& qa = m.tasks[first];
        TaskQueue& qb = m.tasks[first ^ 1];
        const int pa = static_cast<int>(first), pb = static_cast<int>(first ^ 1);
        for (;;) {
            run_next(core, size, qa, pa, obs);
            if (qa.size() == 0) {
                if constexpr (Observer::kActive) obs.died(pa);
                end.died_among[first] = 2;
                end.alive = 1;
                return end;
            }
            if (--turns <= 0) break;
            run_next(core, size, qb, pb, obs);
            if (qb.size() == 0) {
                if constexpr (Observer::kActive) obs.died(pb);
                end.died_among[first ^ 1] = 2;
                end.alive = 1;
                return end;
            }
            if (--turns <= 0) break;
        }
        end.alive = 2;
        return end;
    }
    std::size_t w = first, prev = (first + n - 1) % n;
    for (;;) {
        TaskQueue& q = m.tasks[w];
        run_next(core, size, q, static_cast<int>(w), obs);
        if (q.size() == 0) {
            if constexpr (Observer::kActive) obs.died(static_cast<int>(w));
            end.died_among[w] = left;
            // A death on the very last turn leaves none: the round ends there, where the
            // reference simulator would run on without a limit.
            turns = turns - 1 - (turns - 1) / left;
            if (--left < 2) break;
            w = m.next[prev] = m.next[w];
        } else {
            prev = w;
            w = m.next[w];
        }
        if (--turns <= 0) break;
    }
    end.alive = left;
    return end;
}

template RoundEnd run_round<Recorder>(Mars& m, std::size_t first, uint64_t cycles, Recorder& obs);

}  // namespace brant
