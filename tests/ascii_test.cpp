// Tests of the ASCII character classes and of the case-blind comparison.
#include "common/ascii.h"

#include <gtest/gtest.h>

namespace ascii_test {

namespace {

TEST(Ascii, CharacterClassesLeaveHighBytesOut) {
    for (int c = 128; c < 256; ++c) {
        const auto u = static_cast<unsigned char>(c);
        EXPECT_FALSE(brant::is_blank(u) || brant::is_digit(u) || brant::is_letter(u) || brant::is_alnum(u)) << c;
        EXPECT_EQ(brant::to_upper(u), u);
        EXPECT_EQ(brant::to_lower(u), u);
    }
    int blanks = 0;
    for (int c = 0; c < 256; ++c) blanks += brant::is_blank(static_cast<unsigned char>(c));
    EXPECT_EQ(blanks, 6);  // space, tab, line feed, vertical tab, form feed, carriage return
}

TEST(Ascii, SameIgnoringCase) {
    EXPECT_TRUE(brant::same_ignoring_case("Loop", "lOOP"));
    EXPECT_TRUE(brant::same_ignoring_case("", ""));
    EXPECT_FALSE(brant::same_ignoring_case("loop", "loops"));
    EXPECT_FALSE(brant::same_ignoring_case("loops", "loop"));
    EXPECT_FALSE(brant::same_ignoring_case("a_", "A\x7f"));   // only a..z fold
    EXPECT_FALSE(brant::same_ignoring_case("[", "{"));        // '[' + 32 == '{'
    EXPECT_FALSE(brant::same_ignoring_case("\xe9", "\xc9"));  // no folding above 127
}

}  // namespace

}  // namespace ascii_test
