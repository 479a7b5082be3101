// The simulator's state: sizing it, clearing it and placing programs in it.
#include "mars/engine/simulator.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace brant {

std::vector<uint32_t> TaskQueue::contents() const {
    std::vector<uint32_t> out;
    for (uint32_t i = head; i != tail; ++i) out.push_back(slots[i & mask]);
    return out;
}

void mars_init(Mars& m, uint32_t coresize, uint32_t task_limit, std::size_t programs, uint64_t cycles) {
    m.coresize = coresize;
    m.task_limit = task_limit;
    m.core.assign(coresize, kEmptyCell);
    // A program starts with one task and gains at most one a turn, on at most `cycles` turns.
    const uint32_t reached = cycles < task_limit ? static_cast<uint32_t>(cycles) + 1 : task_limit;
    // One slot more than that: SPL queues the next instruction before it checks the count.
    const uint32_t length = std::max(kPairRing, std::bit_ceil(reached + 1u));
    m.rings.assign(static_cast<std::size_t>(length) * programs, 0);
    m.tasks.assign(programs, TaskQueue{});
    for (std::size_t p = 0; p < programs; ++p) {
        m.tasks[p].slots = m.rings.data() + p * length;
        m.tasks[p].mask = length - 1;
    }
    m.next.assign(programs, 0);
}

// Cells filled one at a time at the start of a clear; the rest of the core is copies of them.
constexpr std::size_t kClearBlock = 256;

void clear_core(Mars& m, Cell blank) {
    // A cell at a time takes four instructions a cell, a tenth of a short round's work; copies of
    // a block go through memcpy's widest stores.
    Cell* const core = m.core.data();
    const std::size_t size = m.core.size();
    std::fill_n(core, std::min(size, kClearBlock), blank);
    for (std::size_t at = kClearBlock; at < size; at += kClearBlock)
        std::memcpy(core + at, core, std::min(kClearBlock, size - at) * sizeof(Cell));
    for (TaskQueue& q : m.tasks) q.clear();
}

void place_program(Mars& m, std::size_t program, const std::vector<Cell>& cells, uint32_t position,
                   uint32_t start) {
    uint32_t at = position;
    for (const Cell& c : cells) {
        m.core[at] = c;
        if (++at == m.coresize) at = 0;
    }
    m.tasks[program].push((position + start) % m.coresize);
}

}  // namespace brant
