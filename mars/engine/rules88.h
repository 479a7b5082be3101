// The ICWS'88 rules, BRANTM's default: cells of full instructions with their modifiers, the empty
// core of DAT.F $0, $0, and the rounds of mars/engine/simulator.h.
#pragma once

#include "mars/engine/ruleset.h"

namespace brant {

// The most tasks one program may have under these rules unless -p gives another limit.
constexpr uint32_t kTaskLimit88 = 8000;

// The '88 rules as one value, for a battle to pick.
extern const RuleSet kRules88;

}  // namespace brant
