// The registry of rule sets: each found by its own name, none by another, listed in messages.
#include "mars/engine/rulesets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "mars/engine/rules86.h"
#include "mars/engine/rules88.h"
#include "mars/engine/rules94.h"

namespace rulesets_test {

using namespace brant;

namespace {

TEST(RuleSets, EachFoundByItsNameAndNoneByAnother) {
    std::set<std::string> names;
    for (const RuleSet* rules : rule_sets()) {
        EXPECT_EQ(find_rule_set(rules->name), rules);
        EXPECT_TRUE(names.insert(rules->name).second) << "two rule sets named " << rules->name;
    }
    EXPECT_EQ(find_rule_set("86"), &kRules86);
    EXPECT_EQ(find_rule_set("88"), &kRules88);
    EXPECT_EQ(find_rule_set("94"), &kRules94);
    for (const char* name : {"", "8", "886", " 88", "95", "88 "}) EXPECT_EQ(find_rule_set(name), nullptr) << name;
    EXPECT_EQ(rule_set_names(), "94, 88 or 86");
    EXPECT_EQ(kDefaultRules, &kRules94);
}

}  // namespace

}  // namespace rulesets_test
