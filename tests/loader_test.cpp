// Loading object files: whole programs become cells, and every kind of broken file is refused.
#include "mars/battle/loader.h"

#include "mars/engine/rules88.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testutil.h"

namespace loader_test {

using namespace brant;
using testutil::bytes;

namespace {

Cell instruction(int opcode, Modifier mod, int amode, int a, int bmode, int b, uint32_t coresize = 8000) {
    Instruction in;
    in.opcode = static_cast<uint8_t>(opcode);
    in.modifier = mod;
    in.amode = static_cast<uint8_t>(amode);
    in.bmode = static_cast<uint8_t>(bmode);
    in.a = static_cast<int16_t>(a);
    in.b = static_cast<int16_t>(b);
    return to_cell(in, coresize);
}

// Start 1; DAT #0, #0; ADD #4, -1; MOV -2, @-2; JMP -2; SPL 3.
const std::string kDwarf = bytes({0x01, 0x00,                                      //
                                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              //
                                  0x02, 0x01, 0x04, 0x00, 0xFF, 0xFF,              //
                                  0x01, 0x12, 0xFE, 0xFF, 0xFE, 0xFF,              //
                                  0x04, 0x10, 0xFE, 0xFF, 0x00, 0x00,              //
                                  0x09, 0x01, 0x00, 0x00, 0x03, 0x00});

TEST(Loader, RecordsBecomeFullInstructions) {
    LoadedProgram p;
    std::string error;
    ASSERT_TRUE(load_program(kDwarf, 100, p, error)) << error;
    EXPECT_EQ(p.start, 1u);
    std::vector<Cell> want = {
        instruction(0, Modifier::F, 0, 0, 0, 0),
        instruction(2, Modifier::AB, 0, 4, 1, -1),
        instruction(1, Modifier::I, 1, -2, 2, -2),
        instruction(4, Modifier::B, 1, -2, 1, 0),  // JMP's B field becomes $0
        instruction(9, Modifier::B, 1, 3, 1, 0),   // SPL's target moves to A
    };
    EXPECT_EQ(program_cells(p, kRules88, 8000), want);
    // Values are reduced modulo the core size: -1 in a core of 10 cells is 9.
    ASSERT_TRUE(load_program(kDwarf, 100, p, error)) << error;
    EXPECT_EQ(program_cells(p, kRules88, 10)[1].b, 9);
}

// A record no instruction stands for is loaded, and ends the task that runs it.
TEST(Loader, IllegalRecordsAreKeptAsCellsThatEndTheTask) {
    LoadedProgram p;
    std::string error;
    ASSERT_TRUE(load_program(bytes({0, 0, 0x0A, 0x11, 1, 0, 2, 0, 0x01, 0x15, 1, 0, 2, 0}), 100, p, error));
    const std::vector<Cell> cells = program_cells(p, kRules88, 8000);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(code_opcode(cells[0].code), kIllegalOpcode);
    EXPECT_EQ(code_opcode(cells[1].code), kIllegalOpcode);
    EXPECT_NE(cells[0], cells[1]);  // they keep their own bytes
    EXPECT_EQ(cells[0].a, 1);
    EXPECT_EQ(cells[0].b, 2);
}

struct BadFile {
    const char* what;
    std::string bytes;
    uint32_t max_length;
    const char* error;
};

const BadFile kBadFiles[] = {
    {"empty", "", 100, "empty file, no start word"},
    {"one byte", bytes({0}), 100, "cut short: an odd number of bytes (1)"},
    {"odd", kDwarf.substr(0, 9), 100, "cut short: an odd number of bytes (9)"},
    {"record of one word", kDwarf.substr(0, 4), 100, "cut short: the last record has 1 of its 3 words"},
    {"record of two words", kDwarf.substr(0, 12), 100, "cut short: the last record has 2 of its 3 words"},
    {"start word only", bytes({0, 0}), 100, "holds no instructions"},
    {"longer than -l", kDwarf, 4, "5 instructions, more than the maximum length 4 (-l)"},
    {"start at the length", bytes({5, 0}) + kDwarf.substr(2), 100, "start 5 is outside its 5 instructions"},
    {"negative start", bytes({0xFF, 0xFF}) + kDwarf.substr(2), 100, "start -1 is outside its 5 instructions"},
};

TEST(Loader, BrokenFilesAreRefusedWithTheirFault) {
    for (const BadFile& bad : kBadFiles) {
        LoadedProgram p;
        p.start = 77;
        std::string error;
        EXPECT_FALSE(load_program(bad.bytes, bad.max_length, p, error)) << bad.what;
        EXPECT_EQ(error, bad.error) << bad.what;
        EXPECT_EQ(p.start, 77u) << bad.what;  // nothing half-read
        EXPECT_TRUE(p.records.empty()) << bad.what;
    }
}

// From a stream, a file far longer than the limit is refused without reading it all.
TEST(Loader, StreamsStopReadingPastTheLimit) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::string big = bytes({0, 0});
    for (int i = 0; i < 10000; ++i) big += kDwarf.substr(2, 6);
    std::fwrite(big.data(), 1, big.size(), f);
    std::rewind(f);
    LoadedProgram p;
    std::string error;
    EXPECT_FALSE(load_program(f, 100, p, error));
    EXPECT_EQ(error, "more than the maximum length of 100 instructions (-l)");
    EXPECT_LT(std::ftell(f), 10000L);
    std::fclose(f);
}

}  // namespace

}  // namespace loader_test
