// Tests of the listing writers: the hex field and the source text with its tabs expanded.
#include <string>

#include <gtest/gtest.h>

#include "assembler/listing.h"

namespace listing_test {

namespace {

TEST(Itoh, FieldsAndResult) {
    struct Case {
        uint16_t value;
        unsigned digits, spaces;
        std::string text;
    };
    const Case cases[] = {
        {0xABCD, 4, 2, "ABCD  "},       // location
        {0x0009, 1, 1, "9 "},           // opcode
        {0x0003, 1, 101, "3-"},         // mode, dash filler
        {0xFFFE, 4, 1, "FFFE "},        // a negative value
        {0x1234, 1, 1, "4 "},           // only the low digits are written
        {0x000A, 4, 0, "000A"},         // EQU value
        {0x0000, 4, 100, "0000" + std::string(100, ' ')},  // exactly 100 is blanks
    };
    for (const Case& c : cases) {
        std::string out = "x";
        EXPECT_EQ(brant::itoh(out, c.value, c.digits, c.spaces), c.digits + c.spaces) << c.text;
        EXPECT_EQ(out, "x" + c.text);
    }
}

TEST(Spool, PadsToColumn28AndExpandsTabs) {
    auto spooled = [](const std::string& before, const char* text) {
        std::string line = before;
        brant::spool(text, line, static_cast<int>(line.size()) + 1);
        return line;
    };
    const std::string no_op = "   7 ";
    EXPECT_EQ(spooled(no_op, ""), no_op + std::string(23, ' ') + "\n");
    EXPECT_EQ(spooled(no_op, "\tMOV"), no_op + std::string(23, ' ') + "        MOV\n");
    EXPECT_EQ(spooled(no_op, "abcdefg\tx"), no_op + std::string(23, ' ') + "abcdefg x\n");           // one blank
    EXPECT_EQ(spooled(no_op, "abcdefgh\tx"), no_op + std::string(23, ' ') + "abcdefgh        x\n");  // eight
    EXPECT_EQ(spooled(no_op, "a\t\tb"), no_op + std::string(23, ' ') + "a" + std::string(15, ' ') + "b\n");
    // An instruction line already holds 28 characters, 29 with a five-digit line number: no blank.
    const std::string full(28, 'f'), longer(29, 'f');
    EXPECT_EQ(spooled(full, "\tx"), full + "        x\n");
    EXPECT_EQ(spooled(longer, "\tx"), longer + "        x\n");
}

}  // namespace

}  // namespace listing_test
