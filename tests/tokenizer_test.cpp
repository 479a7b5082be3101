// Tests of splitting a line into words, and of recognising mnemonics.
#include "assembler/tokenizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tokenizer_test {

namespace {

// One getword call as seen by its caller: the word, the count returned and `flag` after it.
struct Got {
    std::string word;
    int count;
    int flag;
    bool operator==(const Got&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Got& g) {
    return os << "{\"" << g.word << "\", " << g.count << ", " << g.flag << "}";
}

// Reads `line` the way statement assembly does: flag cleared, then getword until it returns 0.
// The final call (count 0) is included, so its word ("") and the flag it leaves are checked too.
std::vector<Got> split(const std::string& line) {
    std::vector<Got> out;
    int flag = 0;
    const char* p = line.c_str();
    for (;;) {
        char dest[brant::kWordSize];
        std::memset(dest, 'X', sizeof dest);
        int n = brant::getword(flag, p, dest);
        out.push_back({dest, n, flag});
        if (n == 0) return out;
        p += n;
    }
}

TEST(Tokenizer, WordsSeparatorsAndFlag) {
    struct Case { const char* what; std::string line; std::vector<Got> words; };
    const Case cases[] = {
        {"empty line", "", {{"", 0, 0}}},
        {"label, opcode, operands",
         "loop\tADD\t#dist,ptr",
         {{"loop", 4, 0}, {"ADD", 4, 1}, {"#dist", 6, 2}, {"ptr", 4, 3}, {"", 0, 3}}},
        {"comma, blank or both between operands",
         " MOV 0,1  2 ,\t3",
         {{"MOV", 4, 1}, {"0", 2, 2}, {"1", 2, 3}, {"2", 3, 5}, {"3", 4, 8}, {"", 0, 8}}},
        {"leading separators of every kind", ",\t x", {{"x", 4, 3}, {"", 0, 3}}},
        {"trailing separators still counted", "a \t,, ", {{"a", 1, 0}, {"", 0, 5}}},
        {"only separators", " ,\t", {{"", 0, 3}}},
        {"';' is an ordinary word character", "MOV 0,1;x ;c", {{"MOV", 3, 0}, {"0", 2, 1}, {"1;x", 4, 2}, {";c", 3, 3}, {"", 0, 3}}},
        {"bytes 128..255 are word characters",
         "\x80\xff\xe9t\xe9 \xa0",
         {{"\x80\xff\xe9t\xe9", 5, 0}, {"\xa0", 2, 1}, {"", 0, 1}}},
        {"form feed ends the word and the line", "abc\fdef ghi", {{"abc", 3, 0}, {"", 0, 0}}},
        {"carriage return ends the word and the line", "MOV 1,2\r\n", {{"MOV", 3, 0}, {"1", 2, 1}, {"2", 2, 2}, {"", 0, 2}}},
        {"vertical tab after a separator", "a \vb", {{"a", 1, 0}, {"", 0, 1}}},
        {"line feed ends the line", "a\nb", {{"a", 1, 0}, {"", 0, 0}}},
        {"line starting with form feed", "\fMOV 0,1", {{"", 0, 0}}},
        {"line starting with carriage return", "\rMOV", {{"", 0, 0}}},
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.line), c.words) << c.what;
}

// Every byte value alone on a line: separators are skipped and counted, the other blanks end
// the line at once, everything else (128..255 included) is a one-character word.
TEST(Tokenizer, EveryByteAlone) {
    for (int c = 1; c < 256; ++c) {
        const std::string line(1, static_cast<char>(c));
        std::vector<Got> want;
        if (c == ' ' || c == '\t' || c == ',')
            want = {{"", 0, 1}};
        else if (c == '\n' || c == '\v' || c == '\f' || c == '\r')
            want = {{"", 0, 0}};
        else
            want = {{line, 1, 0}, {"", 0, 0}};
        EXPECT_EQ(split(line), want) << "byte " << c;
    }
}

// A word longer than the buffer keeps its first 63 characters, is consumed whole, and nothing
// past the 64-byte buffer is touched.
TEST(Tokenizer, LongWordsStayInTheBuffer) {
    for (std::size_t n : {62u, 63u, 64u, 65u, 255u, 100000u}) {
        std::string word;
        for (std::size_t i = 0; i < n; ++i) word.push_back(static_cast<char>(i % 2 ? 0xC3 : 'a' + i % 26));
        const std::string line = " \t" + word + ",next";
        struct { char dest[brant::kWordSize]; char guard[16]; } buf;
        std::memset(&buf, '#', sizeof buf);
        int flag = 0;
        int got = brant::getword(flag, line.c_str(), buf.dest);
        EXPECT_EQ(got, static_cast<int>(n + 2)) << n;
        EXPECT_EQ(flag, 2);
        EXPECT_EQ(std::string(buf.dest), word.substr(0, 63)) << n;
        EXPECT_EQ(std::string(buf.guard, sizeof buf.guard), std::string(16, '#')) << n;

        // The caller's next call carries on right after the whole long word.
        char next[brant::kWordSize];
        EXPECT_EQ(brant::getword(flag, line.c_str() + got, next), 5);
        EXPECT_STREQ(next, "next");
    }
}

TEST(Tokenizer, Recognize) {
    struct Case { const char* word; int index; };
    const Case cases[] = {
        {"DAT", 0}, {"mov", 1}, {"MOV", 1}, {"Mov", 1}, {"aDd", 2}, {"sub", 3}, {"jmp", 4},
        {"JMZ", 5}, {"jmn", 6}, {"Djn", 7}, {"cmp", 8}, {"spl", 9}, {"end", 10}, {"END", 10},
        {"Equ", 11}, {"MOVE", 12}, {"MO", 12}, {"MOV1", 12}, {"", 12}, {"#MOV", 12},
        {"M0V", 12}, {"MOV ", 12}, {"M\xcfV", 12}, {"\xcdOV", 12}, {"loop", 12},
    };
    for (const Case& c : cases) EXPECT_EQ(brant::recognize(c.word), c.index) << '"' << c.word << '"';
}

// A mnemonic of this dialect with a modifier of others is told, so that a warning can say what
// was meant; directives, other opcodes and other suffixes are not.
TEST(Tokenizer, MnemonicWithModifier) {
    struct Case { const char* word; int index; };
    const Case cases[] = {
        {"add.ab", 2}, {"MOV.I", 1}, {"dat.F", 0}, {"Spl.b", 9}, {"jmp.A", 4}, {"cmp.ba", 8}, {"djn.x", 7},
        {"add", 12},   {"add.", 12}, {"add.q", 12}, {"add.abc", 12}, {"add.ab.ab", 12}, {"slt.ab", 12},
        {"end.a", 12}, {"equ.b", 12}, {".ab", 12}, {"ad.ab", 12}, {"addab", 12}, {"add ab", 12},
    };
    for (const Case& c : cases) EXPECT_EQ(brant::mnemonic_with_modifier(c.word), c.index) << '"' << c.word << '"';
}

}  // namespace

}  // namespace tokenizer_test
