// Tests of the first phase of the hills' dialect: lines, comments, continuation, ;redcode, and
// the names of a program.
#include "dialect/source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dialect_source_test {

namespace {

// Takes only the texts, in order, so that a case can check them apart from the line numbers.
std::vector<std::string> texts(const brant::dialect::Source& s) {
    std::vector<std::string> out;
    for (const auto& l : s.lines) out.push_back(l.text);
    return out;
}

// The two vectors run in parallel: numbers[i] is the line of the source, counted from 1, where
// lines[i] began. Dropped and joined lines still count, so numbers may skip.
struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
    std::vector<long> numbers;
};

TEST(DialectSource, Lines) {
    // With "mov 0, \\\n 1\ndat 0\n" the first two source lines join into one that keeps number 1,
    // and dat 0 is numbered 3. The NUL case passes its length, 11, because a string built from the
    // bare literal would stop at the NUL and lose the junk under test.
    const Case cases[] = {
        {"comments are cut, blank lines dropped", "mov 0, 1 ; copy\n\n   \ndat 0\n", {"mov 0, 1 ", "dat 0"}, {1, 4}},
        {"the last line needs no newline", "dat 0", {"dat 0"}, {1}},
        {"a carriage return ends the line's text", "dat 1\r junk\ndat 2\r\n", {"dat 1", "dat 2"}, {1, 2}},
        {"a NUL ends it too", std::string("dat 1\0junk\n", 11), {"dat 1"}, {1}},
        {"a backslash continues", "mov 0, \\\n 1\ndat 0\n", {"mov 0,  1", "dat 0"}, {1, 3}},
        {"not after a comment", "dat 0 ; a \\\ndat 1\n", {"dat 0 ", "dat 1"}, {1, 2}},
        {"the first ;redcode drops what came before", "junk\n;redcode-94\ndat 0\n", {"dat 0"}, {3}},
        {"the second ends the source", ";redcode\ndat 0\n;redcode\ndat 1\n", {"dat 0"}, {2}},
        {"; redcode with a blank is a comment", "dat 0\n; redcode\ndat 1\n", {"dat 0", "dat 1"}, {1, 3}},
        {"assert lines are kept, their comment cut", ";assert 1 ; why\n;strategy x\n", {";assert 1 "}, {1}},
        {"and the trace switches", ";TRACE\n;break\n;debug off\n", {";TRACE", ";break", ";debug off"}, {1, 2, 3}},
        {"a line longer than 255 reads whole", "dat " + std::string(1000, '1') + "\n",
         {"dat " + std::string(1000, '1')}, {1}},
    };
    for (const Case& c : cases) {
        const auto s = brant::dialect::read_source(c.text);
        EXPECT_EQ(texts(s), c.lines) << c.name;
        // Compared on their own, so a right text with a wrong number still fails.
        std::vector<long> numbers;
        for (const auto& l : s.lines) numbers.push_back(l.line);
        EXPECT_EQ(numbers, c.numbers) << c.name;
    }
}

TEST(DialectSource, NameAndAuthor) {
    // A later ;name replaces an earlier one.
    auto s = brant::dialect::read_source(";name  First \n;author Me\n;name Second\ndat 0\n");
    EXPECT_EQ(s.name, "Second");
    EXPECT_EQ(s.author, "Me");
    // With no text after them, both directives leave the default names.
    s = brant::dialect::read_source(";name\n;author\n");
    EXPECT_EQ(s.name, "Unknown");
    EXPECT_EQ(s.author, "Anonymous");
    // Blanks after the name are part of it; the newline is not.
    s = brant::dialect::read_source(";name Kept trailing  \n");
    EXPECT_EQ(s.name, "Kept trailing  ");
}

}  // namespace

}  // namespace dialect_source_test
