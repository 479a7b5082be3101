// The assembler's facade: a source's text in; its object, its reports marked as errors or
// warnings, and whether the run stopped early out.
#include "assembler/inmemory.h"

#include <gtest/gtest.h>

#include <string>

namespace inmemory_test {

using namespace brant;

namespace {

TEST(InMemory, ObjectAndReportsMarkedAsWhatTheyAre) {
    // An error with its note, a warning that -w asks for, and the warning of every run without a
    // start label.
    Assembly a = assemble_source("\tADD #1, nowhere\n\tDAT #99999\n", "w.rdc", true);
    ASSERT_EQ(a.reports.size(), 3u);
    EXPECT_TRUE(a.reports[0].error);
    EXPECT_EQ(a.reports[0].text,
              "Error 2 in w.rdc line 1 : Invalid expression or label not found\n\"nowhere\" not evaluated.\n");
    EXPECT_FALSE(a.reports[1].error);
    EXPECT_EQ(a.reports[1].text.rfind("Warning in w.rdc line 2 : ", 0), 0u) << a.reports[1].text;
    EXPECT_FALSE(a.reports[2].error);
    EXPECT_EQ(a.reports[2].text, "Warning: no start indicator, first instruction word assumed\n");
    EXPECT_EQ(a.errors, 1);
    EXPECT_EQ(a.object, "");
    EXPECT_FALSE(a.stopped_early);

    // Without -w the same source warns of nothing but what every run says.
    a = assemble_source("\tMOV 0, 1\n", "imp.rdc");
    EXPECT_EQ(a.errors, 0);
    ASSERT_EQ(a.reports.size(), 1u);
    EXPECT_FALSE(a.reports[0].error);
    EXPECT_EQ(a.reports[0].text, "Warning: no start indicator, first instruction word assumed\n");
    EXPECT_EQ(a.object.size(), 2u + 6u);
}

TEST(InMemory, TooManyInstructionsStopTheRun) {
    std::string text;
    for (unsigned i = 0; i <= kMaxInstructions; ++i) text += "\tDAT #0\n";
    const Assembly a = assemble_source(text, "big.rdc");
    EXPECT_TRUE(a.stopped_early);
    EXPECT_EQ(a.errors, 0);
    EXPECT_EQ(a.object, "");
}

}  // namespace

}  // namespace inmemory_test
