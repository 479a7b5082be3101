// Tests of the symbol table: defining labels, equates across the two passes, the sorted dump
// and the share of the table in use.
#include "assembler/symbols.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assembler/diagnostics.h"
#include "assembler/evaluator.h"

namespace symbols_test {

namespace {

constexpr int U = brant::kUndefined;

// A fresh table, and reports whose console is captured.
class Symbols : public ::testing::Test {
protected:
    void SetUp() override {
        a = std::make_unique<brant::SymbolTable>();
        d.ipfile = "T.RDC";
        d.console = open_memstream(&buf, &size);
        ASSERT_NE(d.console, nullptr);
    }
    void TearDown() override {
        std::fclose(d.console);
        std::free(buf);
    }
    std::string console() {
        std::fflush(d.console);
        return std::string(buf, size);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int i = 0; i < a->symbols; ++i) out.push_back(a->symboltable[i].name);
        return out;
    }

    std::unique_ptr<brant::SymbolTable> a;
    brant::Diagnostics d;
    char* buf = nullptr;
    std::size_t size = 0;
};

TEST_F(Symbols, LabelsAreStoredInLowerCaseWithSixteenCharacters) {
    d.curline = 1;
    brant::define_label(*a, d, "MiXeD", 0, brant::evaluates);
    brant::define_label(*a, d, "abcdefghijklmnopqrst", 1, brant::evaluates);   // 20 characters
    brant::define_label(*a, d, "#Mode\xC9t\xE9", 2, brant::evaluates);         // defined, though no reference can name it
    brant::define_label(*a, d, std::string(63, 'Q').c_str(), 3, brant::evaluates);
    EXPECT_EQ(console(), "");
    EXPECT_EQ(names(), (std::vector<std::string>{"mixed", "abcdefghijklmnop", "#mode\xC9t\xE9", std::string(16, 'q')}));
    for (int i = 0; i < a->symbols; ++i) {
        const brant::symbol& s = a->symboltable[i];
        EXPECT_EQ(s.value, i);
        for (std::size_t k = std::strlen(s.name); k < sizeof s.name; ++k) EXPECT_EQ(s.name[k], '\0') << i;
    }
    // A long label is found under its first 16 characters only.
    EXPECT_EQ(brant::evaluate(*a, "abcdefghijklmnop", 0), 1);
    EXPECT_EQ(brant::evaluate(*a, "ABCDEFGHIJKLMNOP", 5), -4);
    EXPECT_EQ(brant::evaluate(*a, "abcdefghijklmnopqrst", 0), U);
    EXPECT_EQ(brant::evaluate(*a, "abcdefghijklmnopq", 0), U);
    // ... so defining it again in full is not caught.
    brant::define_label(*a, d, "abcdefghijklmnopqrst", 9, brant::evaluates);
    EXPECT_EQ(a->symbols, 5);
    EXPECT_EQ(console(), "");
}

// With warnings on, a label that no operand can name as written draws one warning; others none.
TEST_F(Symbols, WarnsOfLabelsNoOperandCanName) {
    d.warnings = true;
    d.curline = 3;
    const struct { const char* word; const char* warning; } cases[] = {
        {"loop", ""},
        {"b2", ""},
        {"abcdefghijklmnop", ""},
        {"abcdefghijklmnopq",
         "label \"abcdefghijklmnopq\" is longer than 16 characters: only \"abcdefghijklmnop\" is kept"},
        {"my_lbl",
         "label \"my_lbl\" can never be used: a name in an operand is a letter followed by letters and digits"},
        {"#mark", "label \"#mark\" can never be used: a name in an operand is a letter followed by letters and digits"},
        {"2nd", "label \"2nd\" can never be used: a name in an operand is a letter followed by letters and digits"},
        {"na\xC3\xAFve_and_long_too",
         "label \"na\xC3\xAFve_and_long_too\" can never be used: a name in an operand is a letter followed by "
         "letters and digits"},
    };
    std::string want;
    for (const auto& c : cases) {
        brant::warn_label(d, c.word);
        if (*c.warning) want += std::string("Warning in T.RDC line 3 : ") + c.warning + "\n";
    }
    EXPECT_EQ(console(), want);
    EXPECT_EQ(d.errors, 0);
    d.warnings = false;
    brant::warn_label(d, "my_lbl");
    EXPECT_EQ(console(), want);
}

// The second pass notes which equates have their value: an equate met before its EQU line is
// the evaluator's to note.
TEST_F(Symbols, EquatesAreValuedAtTheirLine) {
    d.curline = 2;
    brant::define_label(*a, d, "n", 1, brant::evaluates);
    brant::mark_equate(*a, d, 1);
    brant::Evaluator before;
    EXPECT_EQ(brant::evaluate(before, *a, "n", 0), 1);
    EXPECT_EQ(before.early_equate, 0);
    EXPECT_FALSE(a->valued[0]);
    brant::give_equate(*a, 2, 50);
    EXPECT_TRUE(a->valued[0]);
    brant::Evaluator after;
    EXPECT_EQ(brant::evaluate(after, *a, "n", 0), 50);
    EXPECT_EQ(after.early_equate, -1);
}

TEST_F(Symbols, WordsThatEvaluateAreDoubleDefinitions) {
    brant::define_label(*a, d, "Loop", 0, brant::evaluates);
    brant::define_label(*a, d, "size", 0, brant::evaluates);
    brant::mark_equate(*a, d, 0);  // SIZE
    struct { const char* word; long line; } dups[] = {
        {"loop", 2}, {"LOOP", 3}, {"Size", 4}, {"5", 5}, {"!", 6}, {"loop+size", 7}, {"-3", 8}, {"007", 9},
    };
    std::string want;
    for (const auto& dup : dups) {
        d.curline = dup.line;
        const int before = d.errors;
        brant::define_label(*a, d, dup.word, 4, brant::evaluates);
        EXPECT_EQ(d.errors, before + 1) << dup.word;  // counted, so statement assembly cancels the line
        want += "Error 4 in T.RDC line " + std::to_string(dup.line) + " : Double definition of label\n";
    }
    EXPECT_EQ(console(), want);
    EXPECT_EQ(names(), (std::vector<std::string>{"loop", "SIZE"}));
    EXPECT_EQ(a->symboltable[0].value, 0);
    EXPECT_EQ(d.errors, 8);
}

TEST_F(Symbols, FullTableGivesUpItsLastEntry) {
    for (int i = 0; i < 64; ++i) brant::define_label(*a, d, ("l" + std::to_string(i)).c_str(), i, brant::evaluates);
    EXPECT_EQ(a->symbols, 64);
    EXPECT_EQ(brant::table_use(*a), 100);
    EXPECT_EQ(console(), "");

    // The 65th label takes the place of the 64th.
    d.curline = 65;
    brant::define_label(*a, d, "extra", 65, brant::evaluates);
    EXPECT_EQ(console(), "Error 6 in T.RDC line 65 : Out of stack space\n");
    EXPECT_EQ(a->symbols, 64);
    EXPECT_STREQ(a->symboltable[63].name, "extra");
    EXPECT_EQ(a->symboltable[63].value, 65);
    EXPECT_EQ(brant::evaluate(*a, "l63", 0), U);
    EXPECT_EQ(brant::evaluate(*a, "extra", 0), 65);
    EXPECT_EQ(brant::table_use(*a), 100);

    // One that duplicates one of the first 63: both errors, and the count drops to 63.
    d.curline = 66;
    brant::define_label(*a, d, "L5", 66, brant::evaluates);
    EXPECT_EQ(console(),
              "Error 6 in T.RDC line 65 : Out of stack space\n"
              "Error 6 in T.RDC line 66 : Out of stack space\n"
              "Error 4 in T.RDC line 66 : Double definition of label\n");
    EXPECT_EQ(a->symbols, 63);
    EXPECT_EQ(brant::table_use(*a), 98);

    // With 63 in use there is room again.
    brant::define_label(*a, d, "again", 67, brant::evaluates);
    EXPECT_EQ(a->symbols, 64);
    EXPECT_STREQ(a->symboltable[63].name, "again");
    EXPECT_EQ(d.errors, 3);
}

// Two passes over: 1 "first EQU 0", 2 "second EQU 7", 3 "x" (label alone), 4 "EQU 9",
// 5 "here MOV 0,1" (location 0), 6 "EQU 3" (no label at location 1), 7 "late EQU 4" at 1,
// where line 7 is referred to before and after its value is given.
TEST_F(Symbols, EquatesAcrossThePasses) {
    struct Line { long number; const char* label; bool equ; uint16_t loc; };
    const Line lines[] = {
        {1, "first", true, 0}, {2, "second", true, 0}, {3, "x", false, 0}, {4, nullptr, true, 0},
        {5, "here", false, 0}, {6, nullptr, true, 1}, {7, "late", true, 1},
    };
    for (const Line& l : lines) {
        d.curline = l.number;
        if (l.label) brant::define_label(*a, d, l.label, l.loc, brant::evaluates);
        if (l.equ) brant::mark_equate(*a, d, l.loc);
    }
    EXPECT_EQ(console(), "Error 11 in T.RDC line 6 : Equate directive has no label\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"FIRST", "SECOND", "X", "here", "LATE"}));

    // Second pass. Before its EQU line an equate yields that line's location, absolute.
    EXPECT_EQ(brant::evaluate(*a, "late", 0), 1);
    EXPECT_EQ(brant::evaluate(*a, "late", 5), 1);
    EXPECT_EQ(brant::evaluate(*a, "here", 5), -5);
    const struct { long line; uint16_t value; } given[] = {{1, 0}, {2, 7}, {4, 9}, {6, 3}, {7, 4}};
    for (const auto& g : given) brant::give_equate(*a, g.line, g.value);
    EXPECT_EQ(brant::evaluate(*a, "first", 3), 0);
    EXPECT_EQ(brant::evaluate(*a, "second", 3), 7);
    EXPECT_EQ(brant::evaluate(*a, "x", 3), 9);
    EXPECT_EQ(brant::evaluate(*a, "late", 3), 4);
    EXPECT_EQ(brant::evaluate(*a, "late*2+x", 0), 17);
    EXPECT_EQ(a->symboltable[3].value, 0);  // here: line 6 marked nothing, so nothing changed
}

// An EQU line that the second pass cancels gives nothing, and later lines still find theirs.
TEST_F(Symbols, SkippedEquateLine) {
    d.curline = 1;
    brant::define_label(*a, d, "a", 0, brant::evaluates);
    brant::mark_equate(*a, d, 0);
    d.curline = 2;
    brant::define_label(*a, d, "b", 0, brant::evaluates);
    brant::mark_equate(*a, d, 0);
    brant::give_equate(*a, 2, 8);  // line 1 cancelled in the second pass
    brant::give_equate(*a, 3, 9);  // no EQU marked here
    EXPECT_EQ(a->symboltable[0].value, 0);
    EXPECT_EQ(a->symboltable[1].value, 8);
    EXPECT_EQ(console(), "");

    // Nothing defined at all: error 11, nothing to value.
    auto b = std::make_unique<brant::SymbolTable>();
    d.curline = 4;
    brant::mark_equate(*b, d, 0);
    brant::give_equate(*b, 4, 1);
    EXPECT_EQ(b->symbols, 0);
    EXPECT_EQ(console(), "Error 11 in T.RDC line 4 : Equate directive has no label\n");
}

// However many EQU lines mark the same entry one after the other, the marks take the same
// room; a line between them that the first pass did not mark (it drew a report) is still
// passed over by the second pass, as is a line past the last mark.
TEST_F(Symbols, EquateMarksStayFewAndExact) {
    constexpr long kLines = 100000;
    d.curline = 1;
    brant::define_label(*a, d, "x", 0, brant::evaluates);
    for (long line = 1; line <= kLines; ++line) {
        d.curline = line;
        if (line == 500) {
            brant::report(d, brant::kBadMode);  // this EQU line is cancelled in the first pass
            continue;
        }
        brant::mark_equate(*a, d, 0);
    }
    d.curline = kLines + 1;
    brant::define_label(*a, d, "y", 0, brant::evaluates);
    brant::mark_equate(*a, d, 0);
    EXPECT_LE(a->equates.size(), 3u);

    for (long line = 1; line <= kLines + 2; ++line) {
        uint16_t before = a->symboltable[0].value;
        brant::give_equate(*a, line, static_cast<uint16_t>(line));
        if (line == 500 || line > kLines) {
            ASSERT_EQ(a->symboltable[0].value, before) << line;
        } else {
            ASSERT_EQ(a->symboltable[0].value, static_cast<uint16_t>(line)) << line;
        }
    }
    EXPECT_EQ(a->symboltable[1].value, static_cast<uint16_t>(kLines + 1));
}

TEST_F(Symbols, DumpOrder) {
    struct Case { std::vector<const char*> defined; std::vector<std::string> sorted; };
    const Case cases[] = {
        {{"zeta", "Alpha", "b2", "b10"}, {"alpha", "b10", "b2", "zeta"}},
        {{"z_", "za", "Z9", "z", "z["}, {"z", "z9", "za", "z[", "z_"}},
        {{"ab", "a", "abc", "A1"}, {"a", "a1", "ab", "abc"}},
        {{"\xE9t\xE9", "#x", "e"}, {"#x", "e", "\xE9t\xE9"}},
        {{"only"}, {"only"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        auto owner = std::make_unique<brant::SymbolTable>();
        brant::SymbolTable& t = *owner;
        for (std::size_t i = 0; i < c.defined.size(); ++i) brant::define_label(t, d, c.defined[i], i, brant::evaluates);
        std::vector<std::string> got;
        for (const brant::symbol* s : brant::sorted_symbols(t)) got.push_back(s->name);
        EXPECT_EQ(got, c.sorted);
        for (std::size_t i = 0; i < c.defined.size(); ++i)  // the entries keep their places
            EXPECT_EQ(t.symboltable[i].value, i);
    }
    // Case does not count; a name that ends first is the smaller.
    EXPECT_EQ(brant::compare_names("ALPHA", "alpha"), 0);
    EXPECT_LT(brant::compare_names("Alp", "alpha"), 0);
    EXPECT_GT(brant::compare_names("b", "A"), 0);
    EXPECT_GT(brant::compare_names("a_", "aZ"), 0);
}

TEST_F(Symbols, ShareInUse) {
    const struct { int symbols, percent; } cases[] = {{0, 0}, {1, 1}, {31, 48}, {32, 50}, {63, 98}, {64, 100}};
    for (const auto& c : cases) {
        a->symbols = c.symbols;
        EXPECT_EQ(brant::table_use(*a), c.percent) << c.symbols;
    }
}

}  // namespace

}  // namespace symbols_test
