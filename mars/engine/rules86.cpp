// The '86 rules: loading records as they stand, and the plain step and round of a battle.
#include "mars/engine/rules86.h"

namespace brant {

Cell rules86_cell(const Record& r, uint32_t coresize) {
    const int amode = r.modes >> 4, bmode = r.modes & 15;
    if (r.opcode >= kInstructionCount || amode >= kModeCount || bmode >= kModeCount) return record_cell(r, coresize);
    Cell c;
    c.a = static_cast<uint16_t>(core_value(static_cast<int16_t>(r.a), coresize));
    c.b = static_cast<uint16_t>(core_value(static_cast<int16_t>(r.b), coresize));
    c.code = cell_code(r.opcode, 0, amode, bmode);
    return c;
}

void step86(Mars& m, std::size_t program) {
    NoObserver none;
    rules86::run_next(m.core.data(), m.coresize, m.tasks[program], static_cast<int>(program), none);
}

RoundEnd run_round86(Mars& m, std::size_t first, uint64_t cycles) {
    NoObserver none;
    return run_round86(m, first, cycles, none);
}

}  // namespace brant
