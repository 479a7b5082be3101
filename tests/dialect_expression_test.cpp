// Tests of the hills' dialect's expressions: precedence, unary operators, division toward zero,
// registers and their assignment, and the refusals, each value and refusal as pMARS 0.9.4 gives it.
#include "dialect/expression.h"

#include <gtest/gtest.h>

#include <string>

namespace dialect_expression_test {

namespace {

using brant::dialect::EvalStatus;

struct Case {
    const char* text;
    EvalStatus status;
    int64_t value;  // when the status is ok or overflow
};

// Each case on fresh registers, but those that set a register and read it in one expression.
const Case kCases[] = {
    {"2+3*4", EvalStatus::ok, 14},
    {"(2+3)*4", EvalStatus::ok, 20},
    {"10-4-3", EvalStatus::ok, 3},
    {"100/10/5", EvalStatus::ok, 2},
    {"-7/2", EvalStatus::ok, -3},
    {"-7%2", EvalStatus::ok, -1},
    {"7%-2", EvalStatus::ok, 1},
    {"3--2", EvalStatus::ok, 5},
    {"-+-4", EvalStatus::ok, 4},
    {"!0+!5", EvalStatus::ok, 1},
    {"1<2==1", EvalStatus::ok, 1},       // comparisons are one level, from the left: (1<2)==1
    {"3>2>1", EvalStatus::ok, 0},
    {"2>=2&&3!=3||1", EvalStatus::ok, 1},
    {"1||0&&0", EvalStatus::ok, 1},
    {"0&&1||1", EvalStatus::ok, 1},
    {"1+2<2+2", EvalStatus::ok, 1},
    {" 4 * ( 1 + 1 ) ", EvalStatus::ok, 8},
    {"a=5", EvalStatus::ok, 5},
    {"(a=3)+a", EvalStatus::ok, 6},
    {"1+b=2*3", EvalStatus::ok, 7},      // an assignment takes the rest of its expression
    {"A", EvalStatus::ok, 0},            // registers start at 0, and A is a
    {"9223372036854775807+1", EvalStatus::overflow, INT64_MIN},
    {"4611686018427387904*2", EvalStatus::overflow, INT64_MIN},
    {"1/0", EvalStatus::divide_by_zero, 0},
    {"5%0", EvalStatus::divide_by_zero, 0},
    {"1+", EvalStatus::bad, 0},
    {"(1", EvalStatus::bad, 0},
    {"1)", EvalStatus::bad, 0},
    {"1 2", EvalStatus::bad, 0},
    {"1=2", EvalStatus::bad, 0},
    {"1&2", EvalStatus::bad, 0},
    {"", EvalStatus::bad, 0},
    {"123456789012345678901", EvalStatus::bad, 0},  // more digits than one number takes
    // An equality that follows a tighter operator after a looser one is refused, as pMARS
    // refuses it; in parentheses, or after operators of one level, it stands.
    {"2+3*4==5", EvalStatus::bad, 0},
    {"1<2-3==5", EvalStatus::bad, 0},
    {"(2+3*4)==14", EvalStatus::ok, 1},
    {"2*4==8", EvalStatus::ok, 1},
    {"2-3*4!=5", EvalStatus::ok, 1},
    {"1+(2*3==6)", EvalStatus::ok, 2},
};

TEST(DialectExpression, ValuesAndStatuses) {
    for (const Case& c : kCases) {
        brant::dialect::Registers regs{};
        const auto r = brant::dialect::evaluate(c.text, regs);
        EXPECT_EQ(r.status, c.status) << c.text;
        if (!r.failed()) {
            EXPECT_EQ(r.value, c.value) << c.text;
        }
    }
}

// Registers keep their values from one expression to the next.
TEST(DialectExpression, RegistersLastAcrossExpressions) {
    brant::dialect::Registers regs{};
    EXPECT_EQ(brant::dialect::evaluate("z=40", regs).value, 40);
    EXPECT_EQ(brant::dialect::evaluate("z+2", regs).value, 42);
    EXPECT_EQ(brant::dialect::evaluate("Z", regs).value, 40);
}

// Nesting past the evaluator's depth is refused, not a crash.
TEST(DialectExpression, DeepNestingIsRefused) {
    brant::dialect::Registers regs{};
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_EQ(brant::dialect::evaluate(deep, regs).status, EvalStatus::bad);
    EXPECT_EQ(brant::dialect::evaluate(std::string(100000, '-') + "1", regs).status, EvalStatus::bad);
}

}  // namespace

}  // namespace dialect_expression_test
