// The registry of rule sets: every RuleSet a battle can run, found by the name --rules and the
// library take, and the one a battle runs when none is named.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "mars/engine/ruleset.h"

namespace brant {

// Every rule set, in the order their names are listed ("94, 88 or 86"): one row each.
std::span<const RuleSet* const> rule_sets();

// The rule set named `name` ("94", "88", "86"), or nullptr for a name no rule set has.
const RuleSet* find_rule_set(std::string_view name);

// The rules a battle runs when none are named ('94).
extern const RuleSet* const kDefaultRules;

// The names of every rule set, as a message lists them: "94, 88 or 86".
std::string rule_set_names();

}  // namespace brant
