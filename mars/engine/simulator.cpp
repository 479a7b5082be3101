// The simulator's state, and the plain round loop and single step that the battles and tests use.
#include "mars/engine/simulator.h"

#include <algorithm>
#include <bit>

#include "mars/engine/round.h"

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

void clear_core(Mars& m, Cell blank) {
    std::fill(m.core.begin(), m.core.end(), blank);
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

void step(Mars& m, std::size_t program) {
    NoObserver none;
    detail::step_program(m, program, none);
}

RoundEnd run_round(Mars& m, std::size_t first, uint64_t cycles) {
    NoObserver none;
    return run_round(m, first, cycles, none);
}

}  // namespace brant
