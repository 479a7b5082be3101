// The two rule sets as values: what each holds, and that the codes each says end a task are the
// ones that end it when they run.
#include "mars/engine/ruleset.h"

#include <gtest/gtest.h>

#include <vector>

#include "mars/engine/rules86.h"
#include "mars/engine/rules88.h"
#include "mars/engine/rules94.h"

namespace ruleset_test {

using namespace brant;

namespace {

TEST(RuleSet, EachValueHoldsItsRules) {
    EXPECT_EQ(kRules88.empty_cell, kEmptyCell);
    EXPECT_EQ(kRules86.empty_cell, kEmptyCell86);
    EXPECT_TRUE(kRules88.modifiers_shown);
    EXPECT_FALSE(kRules86.modifiers_shown);
    EXPECT_EQ(kRules88.default_task_limit, 8000u);
    EXPECT_EQ(kRules86.default_task_limit, 64u);
    EXPECT_EQ(kRules94.empty_cell, kEmptyCell94);
    EXPECT_TRUE(kRules94.modifiers_shown);
    EXPECT_EQ(kRules94.default_task_limit, 8000u);
    // The default rules' shard line names none, so that a shard written when the '88 rules were
    // the default (whose results the '94 rules keep for its programs) still merges.
    EXPECT_EQ(kRules94.shard_name, nullptr);
    EXPECT_STREQ(kRules88.shard_name, "88");
    EXPECT_STREQ(kRules86.shard_name, "86");
    // SPL 0, 1 as each set loads the record: its operand moved to A under the '88 rules only.
    const Record spl{9, 0x11, 0, 1};
    EXPECT_EQ(kRules88.record_to_cell(spl, 8000).a, 1);
    EXPECT_EQ(kRules86.record_to_cell(spl, 8000).b, 1);
}

// Every code a cell of each set can hold, run alone as the one task of a program: the task ends
// exactly when the rule set's ends_task says it does.
TEST(RuleSet, EndsTaskSaysWhichCodesEndIt) {
    for (const RuleSet* rules : {&kRules88, &kRules86}) {
        const int modifiers = rules->modifiers_shown ? kModifierCount : 1;
        std::vector<uint16_t> codes;
        for (int op = 0; op < kInstructionCount; ++op)
            for (int mod = 0; mod < modifiers; ++mod)
                for (int am = 0; am < kModeCount; ++am)
                    for (int bm = 0; bm < kModeCount; ++bm) codes.push_back(cell_code(op, mod, am, bm));
        codes.push_back(static_cast<uint16_t>(kIllegalCode));
        for (uint16_t code : codes) {
            Mars m;
            mars_init(m, 8000, rules->default_task_limit, 1);
            clear_core(m, rules->empty_cell);
            Cell c{0, 0, code, 0};
            place_program(m, 0, {c}, 100, 0);
            rules->step(m, 0);
            EXPECT_EQ(m.tasks[0].size() == 0, rules->ends_task(code))
                << (rules == &kRules88 ? "'88" : "'86") << " code " << code;
        }
    }
}

}  // namespace

}  // namespace ruleset_test
