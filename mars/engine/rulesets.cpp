// The registry of rule sets: one row per RuleSet, each defined in a file of its own.
#include "mars/engine/rulesets.h"

#include <string>

#include "mars/engine/rules86.h"
#include "mars/engine/rules88.h"
#include "mars/engine/rules94.h"

namespace brant {

namespace {

// One row per rule set, in the order their names are listed.
constexpr const RuleSet* kRuleSets[] = {&kRules94, &kRules88, &kRules86};

}  // namespace

// The rules a battle runs when none are named.
const RuleSet* const kDefaultRules = &kRules94;

std::span<const RuleSet* const> rule_sets() { return kRuleSets; }

const RuleSet* find_rule_set(std::string_view name) {
    for (const RuleSet* rules : kRuleSets)
        if (name == rules->name) return rules;
    return nullptr;
}

std::string rule_set_names() {
    std::string names;
    for (std::size_t i = 0; i < std::size(kRuleSets); ++i) {
        if (i > 0) names += i + 1 == std::size(kRuleSets) ? " or " : ", ";
        names += kRuleSets[i]->name;
    }
    return names;
}

}  // namespace brant
