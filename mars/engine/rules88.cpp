// The '88 rules as one value: the cells, rounds and task limit that a battle under them uses.
#include "mars/engine/rules88.h"

namespace brant {

const RuleSet kRules88{
    "88", kEmptyCell, record_cell, to_cell, run_round, run_round, step,
    /*modifiers_shown=*/true, kTaskLimit88, /*shard_name=*/"88", ends_task88,
};

}  // namespace brant
