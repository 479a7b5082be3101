// Tests of the hex field shared by the listing and the disassembler.
#include "common/hexfield.h"

#include <gtest/gtest.h>

namespace hexfield_test {

// Checks both the text and the return value of hexfield, with a table of cases and then the
// boundary filler of 100.
TEST(HexField, DigitsAndFillers) {
    struct Case { uint16_t value; unsigned digits, filler; const char* text; };
    const Case cases[] = {
        {0x1A2B, 4, 2, "1A2B  "}, {0xFFFE, 4, 1, "FFFE "}, {3, 1, 101, "3-"}, {0x12, 1, 0, "2"},
        {7, 4, 0, "0007"}, {0, 4, 3, "0000   "}, {5, 1, 103, "5---"},
    };
    for (const Case& c : cases) {
        std::string out;
        // The sum uses the filler as passed, not the characters written: filler 101 gives "3-" but
        // returns 102.
        EXPECT_EQ(brant::hexfield(out, c.value, c.digits, c.filler), c.digits + c.filler);
        EXPECT_EQ(out, c.text);
    }
    // 100 still means blanks; above it, the excess counts dashes, as 103 gives three.
    std::string hundred;
    brant::hexfield(hundred, 1, 1, 100);
    EXPECT_EQ(hundred, "1" + std::string(100, ' '));
}

}  // namespace hexfield_test
