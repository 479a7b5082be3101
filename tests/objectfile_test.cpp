// Tests of the object file's words: byte order, word 0 of a record, words cut short.
#include "common/objectfile.h"
#include "common/opcodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testutil.h"

namespace {

using testutil::bytes;

// Words are written low byte first whatever the host; the encoding examples of the
// instruction set (MOV #0 1, DAT -1, JMP -2) come out as their known bytes.
TEST(ObjectFile, WritesRecordsLowByteFirst) {
    using namespace brant;
    const uint16_t words[] = {
        0x0102,
        pack_word0(MOV, IMMEDIATE, DIRECT), 0, 1,
        pack_word0(DAT, IMMEDIATE, DIRECT), 0, static_cast<uint16_t>(-1),
        pack_word0(JMP, DIRECT, IMMEDIATE), static_cast<uint16_t>(-2), 0,
        pack_word0(CMP, PREDECREMENT, INDIRECT), 0x8000, 0x7FFF,
    };
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    EXPECT_TRUE(write_words(out, words, std::size(words)));
    std::fclose(out);
    EXPECT_EQ(std::string(text, size),
              bytes({0x02, 0x01, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF,
                     0x04, 0x10, 0xFE, 0xFF, 0x00, 0x00, 0x08, 0x32, 0x00, 0x80, 0xFF, 0x7F}));
    std::free(text);
}

// readword takes the low byte first; a byte missing at the end counts as -1.
TEST(ObjectFile, ReadsWordsAndWordsCutShort) {
    struct Case { std::string file; uint16_t first, second; };
    const Case cases[] = {
        {bytes({0x34, 0x12, 0x00, 0x80}), 0x1234, 0x8000},
        {bytes({0xFF, 0xFF, 0x01}), 0xFFFF, 0xFF01},
        {bytes({0x00, 0x00}), 0x0000, 0xFEFF},
        {bytes({0x34}), 0xFF34, 0xFEFF},
        {"", 0xFEFF, 0xFEFF},
    };
    for (Case c : cases) {
        std::FILE* in = fmemopen(c.file.data(), c.file.size(), "rb");
        EXPECT_EQ(brant::readword(in), c.first);
        EXPECT_EQ(brant::readword(in), c.second);
        std::fclose(in);
    }
}

}  // namespace
