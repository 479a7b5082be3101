// Executing instructions with in-register operand evaluation, and running rounds.
#include "mars/simulator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "common/opcodes.h"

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

using Handler = void (*)(Mars&, TaskQueue&, uint32_t pc, Cell ir);

// Runs the cell `ir` fetched from `pc`, for the instruction that `Code` (a cell_code) names.
// Both operands are evaluated first, A before B, each into the A and B values of the cell it
// designates; a predecrement is written to the core as it is evaluated. Then the instruction
// acts on the registers and on the cell the B operand designates, and queues what comes next.
template <unsigned Code>
void run_cell(Mars& m, TaskQueue& q, uint32_t pc, Cell ir) {
    constexpr int op = Code >> 7;
    constexpr auto mod = static_cast<Modifier>((Code >> 4) & 7);
    constexpr int amode = (Code >> 2) & 3, bmode = Code & 3;
    if constexpr (op >= kIllegalOpcode || ((Code >> 4) & 7) >= kModifierCount) {
        return;  // the task ends
    } else {
        Cell* const core = m.core.data();
        const uint32_t size = m.coresize;
        auto wrap = [size](uint32_t x) { return x >= size ? x - size : x; };
        auto sub = [size](uint32_t x, uint32_t y) { return x >= y ? x - y : x + size - y; };

        uint32_t ra, aa, ab;  // A pointer, A operand's A and B values
        if constexpr (amode == IMMEDIATE) {
            ra = pc;
            aa = ir.a;
            ab = ir.b;
        } else {
            ra = wrap(pc + ir.a);
            if constexpr (amode != DIRECT) {
                uint32_t t = core[ra].b;
                if constexpr (amode == PREDECREMENT) {
                    t = (t == 0 ? size : t) - 1;
                    core[ra].b = static_cast<uint16_t>(t);
                }
                ra = wrap(ra + t);
            }
            aa = core[ra].a;
            ab = core[ra].b;
        }
        uint32_t rb;  // B pointer
        if constexpr (bmode == IMMEDIATE) {
            rb = pc;  // the B operand of an immediate is the cell as it is now
        } else {
            rb = wrap(pc + ir.b);
            if constexpr (bmode != DIRECT) {
                uint32_t t = core[rb].b;
                if constexpr (bmode == PREDECREMENT) {
                    t = (t == 0 ? size : t) - 1;
                    core[rb].b = static_cast<uint16_t>(t);
                }
                rb = wrap(rb + t);
            }
        }
        Cell& dst = core[rb];
        const uint32_t ba = dst.a, bb = dst.b;  // B operand's A and B values
        const uint32_t next = pc + 1 == size ? 0 : pc + 1;
        auto set_a = [&dst](uint32_t v) { dst.a = static_cast<uint16_t>(v); };
        auto set_b = [&dst](uint32_t v) { dst.b = static_cast<uint16_t>(v); };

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
        } else if constexpr (op == ADD || op == SUB) {
            auto f = [&](uint32_t x, uint32_t y) { return op == ADD ? wrap(x + y) : sub(x, y); };
            if constexpr (mod == Modifier::A) set_a(f(ba, aa));
            if constexpr (mod == Modifier::B) set_b(f(bb, ab));
            if constexpr (mod == Modifier::AB) set_b(f(bb, aa));
            if constexpr (mod == Modifier::BA) set_a(f(ba, ab));
            if constexpr (mod == Modifier::F || mod == Modifier::I) { set_a(f(ba, aa)); set_b(f(bb, ab)); }
            if constexpr (mod == Modifier::X) { set_b(f(bb, aa)); set_a(f(ba, ab)); }
        } else if constexpr (op == JMP) {
            q.push(ra);
            return;
        } else if constexpr (op == JMZ || op == JMN) {
            bool zero;
            if constexpr (mod == Modifier::A || mod == Modifier::BA) zero = ba == 0;
            else if constexpr (mod == Modifier::B || mod == Modifier::AB) zero = bb == 0;
            else zero = ba == 0 && bb == 0;  // JMN.F, .X and .I jump when either is not zero
            if (zero == (op == JMZ)) {
                q.push(ra);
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
            if (!stays) {
                q.push(ra);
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
                q.push(next + 1 == size ? 0 : next + 1);
                return;
            }
        } else if constexpr (op == SPL) {
            q.push(next);
            if (q.size() < m.processes) q.push(ra);
            return;
        }
        q.push(next);
    }
}

template <std::size_t... I>
constexpr std::array<Handler, sizeof...(I)> make_handlers(std::index_sequence<I...>) {
    return {&run_cell<I>...};
}

constexpr std::array<Handler, kCellCodes> kHandlers = make_handlers(std::make_index_sequence<kCellCodes>{});

inline void run_next(Mars& m, TaskQueue& q) {
    uint32_t pc = q.pop();
    Cell ir = m.core[pc];
    kHandlers[ir.code](m, q, pc, ir);
}

}  // namespace

void step(Mars& m, std::size_t program) { run_next(m, m.tasks[program]); }

RoundEnd run_round(Mars& m, std::size_t first, uint64_t cycles) {
    const std::size_t n = m.tasks.size();
    RoundEnd end;
    end.died_among.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) m.next[i] = static_cast<uint32_t>(i + 1 == n ? 0 : i + 1);
    uint32_t left = static_cast<uint32_t>(n);
    // Turns left in the round, for all programs together. A death takes away the dead
    // program's share of what is left.
    int64_t turns = static_cast<int64_t>(n * cycles);
    std::size_t w = first, prev = (first + n - 1) % n;
    for (;;) {
        TaskQueue& q = m.tasks[w];
        run_next(m, q);
        if (q.size() == 0) {
            end.died_among[w] = left;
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

}  // namespace brant
