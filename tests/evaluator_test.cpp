// Tests of the operand expression evaluator: priorities, signs, names, '!', 16-bit wrap and
// the undefined value.
#include "assembler/evaluator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace evaluator_test {

namespace {

constexpr int U = brant::kUndefined;

void put_symbol(brant::SymbolTable& t, const char* name, uint16_t value) {
    brant::symbol& s = t.symboltable[t.symbols++];
    std::memset(s.name, 0, sizeof s.name);
    std::strncpy(s.name, name, 16);
    s.value = value;
}

// The labels loop at 2 and data at 7, and the equate SIZE of 5.
std::unique_ptr<brant::SymbolTable> with_symbols() {
    auto t = std::make_unique<brant::SymbolTable>();
    put_symbol(*t, "loop", 2);
    put_symbol(*t, "data", 7);
    put_symbol(*t, "SIZE", 5);
    return t;
}

struct Case { std::string text; int offset; int value; };

// Evaluates every case on one evaluator, in order, so an undefined expression is always
// followed by another; both stacks must be empty after each. The evaluation that makes a
// fresh evaluator gives the same value.
void check(const brant::SymbolTable& t, const Case* begin, const Case* end) {
    brant::Evaluator e;
    for (const Case* c = begin; c != end; ++c) {
        EXPECT_EQ(brant::evaluate(e, t, c->text.c_str(), c->offset), c->value)
            << '"' << c->text << "\" at " << c->offset;
        EXPECT_EQ(e.stackptr, 0) << c->text;
        EXPECT_EQ(e.opsptr, 0) << c->text;
        EXPECT_EQ(brant::evaluate(t, c->text.c_str(), c->offset), c->value) << c->text;
    }
}

TEST(Evaluator, ExpressionTable) {
    const Case cases[] = {
        {"3+4*2", 4, 11},       {"2*3+4", 4, 10},      {"2-3*4-5", 4, -15},   {"10-3-2", 4, 5},
        {"8/4/2", 4, 1},        {"10/3", 4, 3},        {"-10/3", 4, -3},      {"7/-2", 4, -3},
        {"2*-3", 4, -6},        {"--5", 4, 5},         {"+-5", 4, -5},        {"-+-5", 4, 5},
        {"007", 4, 7},          {"65535", 4, -1},      {"65536", 4, 0},       {"32767", 4, U},
        {"32766+1", 4, U},      {"32766+1-5", 4, U},   {"loop", 4, -2},       {"data", 4, 3},
        {"DATA", 4, 3},         {"-data", 4, -3},      {"data-loop", 4, 5},   {"size", 4, 5},
        {"size*2+1", 4, 11},    {"!", 4, 4},           {"!+1", 4, 5},         {"-!", 4, 4},
        {"!5", 4, U},           {"", 4, 0},            {"5+", 4, U},          {"-", 4, U},
        {"5%3", 4, U},          {"12ab", 4, U},        {"nolabel", 4, U},     {"%5", 4, U},
        {"%-5", 4, U},          {"3 4", 4, 3},
        // With offset 0 a label gives its own location; an equate is absolute at any offset.
        {"loop", 0, 2},         {"data", 0, 7},        {"size", 0, 5},        {"size", 100, 5},
        // Labels are relative to the offset, in 16 bits.
        {"loop", 65535, 3},     {"data-!", 3, 1},
        // Division: by zero undefined, truncation toward zero, the one overflowing quotient wraps.
        {"5/0", 4, U},          {"0/0", 4, U},         {"size/0+1", 4, U},    {"-7/2", 4, -3},
        {"-32768/-1", 4, -32768}, {"32768/-1", 4, -32768}, {"-32768", 4, -32768},
        // 16-bit wrap of sums, products and numbers; 32767 reached on the way is undefined.
        {"32766+2", 4, -32768}, {"300*300", 4, 24464}, {"-32768-1", 4, U},    {"-32768-1+1", 4, U},
        {"99999", 4, 99999 - 2 * 65536}, {"16383*2+1", 4, U}, {"32767-1", 4, U},  {"1+32767*0", 4, U},
        {"32766", 4, 32766},
        // A sign applies to the term's value; only a value of 32767 itself is undefined.
        {"-32767", 4, -32767},  {"-32767+0", 4, -32767}, {"0-32767", 4, U},
        // '!' ends its term: a sign or a bad character before it does not count, anything but
        // an operator after it is undefined.
        {"%!", 4, 4},           {"-!+-!", 9, 18},       {"!!", 4, U},          {"!a", 4, U},
        // Empty term, stray operators and characters that are no operators.
        {"*5", 4, U},           {"5**2", 4, U},        {"5+*2", 4, U},        {"5/", 4, U},
        {"(5)", 4, U},          {"5 +1", 4, 5},        {"5+ 1", 4, U},        {"a.b", 4, U},
        {"\x80" "5", 4, U},     {"5\xff" "3", 4, U},   {"loop\xe9", 4, U},    {"\xe9", 4, U},
        // A term of more than 31 alphanumerics is undefined however it continues.
        {std::string(30, '0') + "5", 4, 5},            {std::string(31, '0') + "5", 4, U},
        {std::string(31, '0') + "5+1", 4, U},          {"1+" + std::string(40, 'a'), 4, U},
    };
    auto t = with_symbols();
    check(*t, std::begin(cases), std::end(cases));
}

// Long texts of any content keep both stacks within their few entries.
TEST(Evaluator, LongExpressions) {
    std::string sum, product, signs, junk, mixed;
    for (int i = 0; i < 5000; ++i) sum += "1+";
    sum += "1";
    for (int i = 0; i < 5000; ++i) product += "1*";
    product += "3";
    signs = std::string(10000, '-') + "5";
    junk = std::string(10000, '%');
    for (int i = 0; i < 3000; ++i) mixed += "2*3-4/5+\xf0";
    std::string bytes;
    for (int i = 0; i < 20; ++i)
        for (int c = 1; c < 256; ++c) bytes.push_back(static_cast<char>(c));
    const std::string longname(100000, 'z');
    const Case cases[] = {
        {sum, 0, 5001}, {product, 0, 3}, {signs, 0, 5}, {"-" + signs, 0, -5}, {junk, 0, U},
        {mixed, 0, U}, {bytes, 0, U}, {longname, 0, U}, {longname + "+1", 0, U},
        {"1+" + longname, 0, U}, {std::string(100000, '9'), 0, U},
    };
    auto t = with_symbols();
    check(*t, std::begin(cases), std::end(cases));
}

// A term longer than the term buffer is consumed whole.
TEST(Evaluator, GetexpConsumesWholeTerm) {
    brant::Evaluator e;
    const brant::SymbolTable t;
    const struct { std::string text; int value, len; } cases[] = {
        {std::string(30, '0') + "5", 5, 31},
        {std::string(32, '1') + "+2", U, 32},
        {"--" + std::string(50, 'q') + "*3", U, 52},
        {"-%x", U, 2},
        {"-+!9", 7, 3},
        {"", U, 0},
        {"--", U, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(brant::getexp(e, t, c.text.c_str(), 7), c.value) << c.text;
        EXPECT_EQ(e.len, c.len) << c.text;
    }
}

// What an evaluation notes for the warnings: a number or a result of + - * that no 16-bit word
// holds (it wrapped), and the first equate met before its EQU line gave it a value.
TEST(Evaluator, NotesWrapsAndEarlyEquates) {
    auto t = with_symbols();
    put_symbol(*t, "LATE", 9);  // entry 3, an equate not given its value yet
    t->valued[2] = true;        // SIZE has its value
    const struct { std::string text; bool out_of_range; int early_equate; } cases[] = {
        {"65535", false, -1},     {"65536", true, -1},     {"99999", true, -1},   {"-32768", false, -1},
        {"-32769", true, -1},     {"-65535", true, -1},    {"40000", false, -1},  {std::string(30, '9'), true, -1},
        {"300*300", true, -1},    {"200*200", false, -1},  {"-300*300", true, -1}, {"30000+30000", false, -1},
        {"-20000-20000", true, -1}, {"-32768/-1", false, -1}, {"5%99999", true, -1}, {"99999a", false, -1},
        {"size*2", false, -1},    {"late", false, 3},      {"1+LATE*size", false, 3}, {"loop-data", false, -1},
        {"32767*9", false, -1},
    };
    for (const auto& c : cases) {
        brant::Evaluator e;
        brant::evaluate(e, *t, c.text.c_str(), 4);
        EXPECT_EQ(e.out_of_range, c.out_of_range) << c.text;
        EXPECT_EQ(e.early_equate, c.early_equate) << c.text;
    }
}

TEST(Evaluator, OperatorTable) {
    EXPECT_EQ(brant::priory('+'), 1);
    EXPECT_EQ(brant::priory('-'), 1);
    EXPECT_EQ(brant::priory('*'), 2);
    EXPECT_EQ(brant::priory('/'), 2);
    for (char o : {'%', '\0', '!', 'a', '(', static_cast<char>(0xAB)}) {
        EXPECT_EQ(brant::vop(o)->type, '\0') << int(o);
        EXPECT_EQ(brant::priory(o), 0);
        EXPECT_EQ(brant::operate(3, o, 4), U);
    }
    EXPECT_EQ(brant::operate(9, '-', 4), 5);  // left operand first
    EXPECT_EQ(brant::operate(9, '/', 4), 2);

    struct { int (*f)(int, int); int a, b, r; } cases[] = {
        {brant::add, U, 1, U},       {brant::add, 1, U, U},       {brant::add, 32766, 1, U},
        {brant::add, -1, -32768, U},
        {brant::subtract, U, 0, U},  {brant::subtract, 0, U, U},  {brant::subtract, 1, 2, -1},
        {brant::multiply, U, 1, U},  {brant::multiply, 0, U, U},  {brant::multiply, 256, 256, 0},
        {brant::divide, U, 1, U},    {brant::divide, 1, U, U},    {brant::divide, 5, 0, U},
        {brant::divide, -32768, -1, -32768}, {brant::divide, -7, 2, -3},
    };
    for (const auto& c : cases) EXPECT_EQ(c.f(c.a, c.b), c.r) << c.a << ", " << c.b;
}

TEST(Evaluator, ValueStack) {
    brant::Evaluator e;
    EXPECT_EQ(brant::pop(e), 0);  // empty
    for (int i = 0; i < 300; ++i) brant::push(e, i);
    EXPECT_EQ(e.stackptr, 256);
    EXPECT_EQ(brant::pop(e), 255);
    while (e.stackptr > 0) brant::pop(e);
    EXPECT_EQ(brant::pop(e), 0);
}

}  // namespace

}  // namespace evaluator_test
