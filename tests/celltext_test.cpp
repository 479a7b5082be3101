// Cells as load-file text: mnemonics with modifiers, modes, values as the core holds them, and
// cells that hold no instruction.
#include "mars/output/celltext.h"

#include <gtest/gtest.h>

namespace celltext_test {

using namespace brant;

namespace {

TEST(CellText, AsTheCoreHoldsIt) {
    struct Case {
        Record record;
        uint32_t coresize;
        const char* text;
    };
    const Case cases[] = {
        {{1, 0x11, 0, 1}, 8000, "MOV.I $0, $1"},
        {{4, 0x10, 0xFFFF, 0}, 8000, "JMP.B $7999, $0"},     // JMP holds a direct zero in B
        {{9, 0x01, 0, 0xFFFE}, 8000, "SPL.B $7998, $0"},     // SPL's target moves to A
        {{2, 0x03, 4, 0xFFFF}, 8000, "ADD.AB #4, <7999"},
        {{8, 0x22, 3, 0x8000}, 8000, "CMP.I @3, @7232"},     // -32768 reduced modulo 8000
        {{0, 0x00, 0, 0}, 8000, "DAT.F #0, #0"},
        {{7, 0x10, 0xFFFF, 5}, 10, "DJN.B $9, #5"},
        {{10, 0x11, 5, 0xFFFF}, 8000, "??? 110A 0005 1F3F"},  // opcode 10: the record's word, values as held
        {{1, 0x41, 0, 0}, 8000, "??? 4101 0000 0000"},        // A mode 4
    };
    for (const Case& c : cases) EXPECT_EQ(cell_text(record_cell(c.record, c.coresize)), c.text);
    EXPECT_EQ(cell_text(kEmptyCell), "DAT.F $0, $0");
}

TEST(CellText, InstructionNames) {
    EXPECT_EQ(instruction_name(0 * 8 + 4), "DAT.F");
    EXPECT_EQ(instruction_name(9 * 8 + 1), "SPL.B");
    EXPECT_EQ(instruction_name(1 * 8 + 6), "MOV.I");
    EXPECT_EQ(instruction_name(1 * 8 + 7), "???");   // no eighth modifier
    EXPECT_EQ(instruction_name(10 * 8 + 0), "???");  // no opcode 10
}

}  // namespace

}  // namespace celltext_test
