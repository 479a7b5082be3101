// The '88 rules as one value: the cells, rounds and task limit that a battle under them uses.
#include "mars/engine/rules88.h"

namespace brant {

namespace {

// A DAT ends the task, and so does a cell that holds no instruction (see instance_code in
// mars/engine/execute.h: a modifier beyond the seven is none).
bool ends_task88(uint16_t code) {
    return code >= kIllegalCode || code_opcode(code) == DAT || code_modifier(code) >= kModifierCount;
}

}  // namespace

const RuleSet kRules88{
    "88", kEmptyCell, record_cell, to_cell, run_round, run_round, step,
    /*modifiers_shown=*/true, kTaskLimit88, /*shard_name=*/nullptr, ends_task88,
};

}  // namespace brant
