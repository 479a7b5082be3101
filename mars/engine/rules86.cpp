// The '86 rules as one value: loading records as they stand, their rounds and what ends a task.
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

const RuleSet kRules86{
    "86", kEmptyCell86, rules86_cell, /*instruction_to_cell=*/nullptr, run_round86, run_round86, step86,
    /*modifiers_shown=*/false, kTaskLimit86, /*shard_name=*/"86", ends_task86,
};

}  // namespace brant
