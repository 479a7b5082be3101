// Tests of the load-file writer: which objects it refuses and why, its text, and its lines read
// back as the instructions that the shared conversion makes of the records.
#include "disassembler/loadfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/instruction.h"
#include "common/objectfile.h"
#include "testutil.h"

namespace loadfile_test {

namespace {

using brant::ObjectFault;
using testutil::bytes;

// The two mode numbers share one byte, A in the high four bits and B in the low four: 0x12 is A
// mode 1, B mode 2. Each value goes in low byte first, and masking turns a negative int into its
// 16-bit two's complement, so -5 becomes FB FF. Nothing is range-checked, which lets the fault
// cases below build records with opcode 255 or mode 15.
std::string record(int opcode, int modes, int a, int b) {
    return bytes({opcode, modes, a & 0xFF, (a >> 8) & 0xFF, b & 0xFF, (b >> 8) & 0xFF});
}

// Returns the text that write_loadfile produces for the object, and fails the calling test if it
// reports an error.
std::string loadfile(const std::string& object, const std::string& name = "prog") {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    EXPECT_TRUE(brant::write_loadfile(object, name, out));
    // The memory stream sets text and size when it is flushed or closed, so the close has to come
    // before the string is built. The buffer then belongs to the caller, hence the free.
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

const std::string kStart0 = bytes({0, 0});
const std::string kMov = record(1, 0x11, 0, 1);

// The rows also fix the order of the checks: records are taken from the front, a record must be
// complete before its fields are judged, and then opcode, A mode and B mode follow. So modes 0xF5
// report A mode 15, not B mode 5, and a lone last byte of 200 is a cut record, not a bad opcode.
TEST(LoadFile, FindsTheFirstFault) {
    struct Case {
        const char* what;
        std::string object;
        ObjectFault::Kind kind;
        // Counted from 0, without the start word.
        std::size_t record;
        // The offending opcode or mode; for a start word or record cut short, the number of its
        // bytes that are there.
        int value;
        const char* message;  // for the object file prog.mrs
    };
    const Case cases[] = {
        {"empty file", "", ObjectFault::start_cut, 0, 0, "Error in prog.mrs - the start word is cut short!\n"},
        {"one byte", bytes({0}), ObjectFault::start_cut, 0, 1, "Error in prog.mrs - the start word is cut short!\n"},
        {"start word only", kStart0, ObjectFault::none, 0, 0, ""},
        {"every field at its limit", kStart0 + record(9, 0x33, 0xFFFF, 0x8000), ObjectFault::none, 0, 0, ""},
        {"opcode 10", kStart0 + kMov + record(10, 0x11, 0, 0), ObjectFault::opcode, 1, 10,
         "Error in prog.mrs - record 1: opcode 10 is no instruction!\n"},
        {"opcode 255 before bad modes", kStart0 + record(255, 0xFF, 0, 0), ObjectFault::opcode, 0, 255,
         "Error in prog.mrs - record 0: opcode 255 is no instruction!\n"},
        {"A mode 4", kStart0 + kMov + kMov + record(1, 0x41, 0, 0), ObjectFault::amode, 2, 4,
         "Error in prog.mrs - record 2: A mode 4 is no addressing mode!\n"},
        {"A mode before B mode", kStart0 + record(0, 0xF5, 0, 0), ObjectFault::amode, 0, 15,
         "Error in prog.mrs - record 0: A mode 15 is no addressing mode!\n"},
        {"B mode 4", kStart0 + record(4, 0x14, 0, 0), ObjectFault::bmode, 0, 4,
         "Error in prog.mrs - record 0: B mode 4 is no addressing mode!\n"},
        {"B mode 15", kStart0 + record(4, 0x0F, 0, 0), ObjectFault::bmode, 0, 15,
         "Error in prog.mrs - record 0: B mode 15 is no addressing mode!\n"},
        {"last record cut after 1 byte", kStart0 + kMov + bytes({1}), ObjectFault::record_cut, 1, 1,
         "Error in prog.mrs - record 1 is cut short, 1 of 6 bytes!\n"},
        {"last record cut after 5 bytes", kStart0 + kMov.substr(0, 5), ObjectFault::record_cut, 0, 5,
         "Error in prog.mrs - record 0 is cut short, 5 of 6 bytes!\n"},
        {"a bad record before the cut one", kStart0 + record(12, 0x11, 0, 0) + bytes({1, 1}), ObjectFault::opcode,
         0, 12, "Error in prog.mrs - record 0: opcode 12 is no instruction!\n"},
        {"a cut record whose opcode is bad", kStart0 + kMov + bytes({200}), ObjectFault::record_cut, 1, 1,
         "Error in prog.mrs - record 1 is cut short, 1 of 6 bytes!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectFault f = brant::check_object(c.object);
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(static_cast<bool>(f), c.kind != ObjectFault::none);
        // In the rows without a fault the record and value are only fillers, so they are not
        // compared.
        if (f) {
            EXPECT_EQ(f.record, c.record);
            EXPECT_EQ(f.value, c.value);
        }
        EXPECT_EQ(brant::fault_message(f, "prog.mrs"), c.message);
    }
}

// The worked example of the listing (DAT #0, ADD #4 -1 starting, JMP -1), and every opcode with
// the fields that the conversion moves or keeps.
TEST(LoadFile, Text) {
    const std::string worked = bytes({1, 0}) + record(0, 0x00, 0, 0) + record(2, 0x01, 4, -1) + record(4, 0x10, -1, 0);
    EXPECT_EQ(loadfile(worked, "worked"),
              ";redcode\n;name worked\n;assert 1\nORG 1\nDAT.F #0, #0\nADD.AB #4, $-1\nJMP.B $-1, $0\nEND\n");

    // The start word 0xFFFF is signed, giving ORG -1. Two opcodes come out with other fields than
    // their records hold: JMP's B field #0 is written as $0, and SPL's target moves from B to A,
    // so modes 0x01 with values 0 and 3 become SPL.B $3, $0.
    const std::string all = bytes({0xFF, 0xFF}) + record(0, 0x03, 0, -5) + record(1, 0x12, 2, 2) +
                            record(2, 0x10, 3, 0) + record(3, 0x22, 1, 1) + record(4, 0x20, 0, 0) +
                            record(5, 0x13, -1, 0x7FFF) + record(6, 0x01, 1, 2) + record(7, 0x10, -1, 8) +
                            record(8, 0x00, 1, 2) + record(9, 0x01, 0, 3) + record(9, 0x03, 0, -0x8000);
    EXPECT_EQ(loadfile(all),
              ";redcode\n;name prog\n;assert 1\nORG -1\n"
              "DAT.F #0, <-5\nMOV.I $2, @2\nADD.B $3, #0\nSUB.F @1, @1\nJMP.B @0, $0\n"
              "JMZ.B $-1, <32767\nJMN.B #1, $2\nDJN.B $-1, #8\nCMP.AB #1, #2\nSPL.B $3, $0\n"
              "SPL.B <-32768, $0\nEND\n");

    // An object with a start word and no records is loadable, and its END follows ORG directly.
    EXPECT_EQ(loadfile(kStart0, "empty"), ";redcode\n;name empty\n;assert 1\nORG 0\nEND\n");
    // A name stays on its line.
    EXPECT_EQ(loadfile(kStart0, "a\nb\tc\x7F"), ";redcode\n;name a?b?c?\n;assert 1\nORG 0\nEND\n");
}

// Lost output is reported, also when it is lost in the middle of a long file.
TEST(LoadFile, ReportsLostOutput) {
    // Opening this device succeeds, but data written through to it fails as on a full disk.
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "no /dev/full here";
    // Each record becomes the 13 characters of "MOV.I $0, $1" and its newline, about 260,000 in
    // all, far beyond a usual stdio buffer, so writes already fail while lines are still being
    // produced.
    std::string big = kStart0;
    for (int i = 0; i < 20000; ++i) big += kMov;
    EXPECT_FALSE(brant::write_loadfile(big, "big", full));
    std::fclose(full);
}

// One line of a load file read back: "OPC.MOD <m><a>, <m><b>".
bool parse_line(const std::string& line, brant::Instruction& in) {
    // The position of a name is its opcode number, and the position of a character in kModes its
    // mode number, so neither list may be reordered.
    static const char* const kOpcodes[] = {"DAT", "MOV", "ADD", "SUB", "JMP", "JMZ", "JMN", "DJN", "CMP", "SPL"};
    static const char* const kModes = "#$@<";
    char op[4] = {}, mod[3] = {}, am = 0, bm = 0;
    int a = 0, b = 0, used = 0;
    // %n is not counted among the 6 conversions. It stores how many characters were read, and
    // comparing that with the line's length rejects anything after the B value.
    if (std::sscanf(line.c_str(), "%3[A-Z].%2[A-Z] %c%d, %c%d%n", op, mod, &am, &a, &bm, &b, &used) != 6 ||
        used != static_cast<int>(line.size()))
        return false;
    int opcode = -1, modifier = -1;
    for (int i = 0; i < 10; ++i)
        if (std::strcmp(op, kOpcodes[i]) == 0) opcode = i;
    for (int i = 0; i < brant::kModifierCount; ++i)
        if (std::strcmp(mod, brant::modifier_name(static_cast<brant::Modifier>(i))) == 0) modifier = i;
    const char* ap = std::strchr(kModes, am);
    const char* bp = std::strchr(kModes, bm);
    // strchr also finds the terminating zero of kModes, so a zero mode character needs its own
    // test or it would pass as mode 4.
    if (opcode < 0 || modifier < 0 || !am || !bm || !ap || !bp) return false;
    in = {static_cast<uint8_t>(opcode), static_cast<brant::Modifier>(modifier), static_cast<uint8_t>(ap - kModes),
          static_cast<uint8_t>(bp - kModes), static_cast<int16_t>(a), static_cast<int16_t>(b)};
    // The range is tested on the ints as read, because the casts above would turn 32768 into
    // -32768 unnoticed. The instruction is already filled in by then, so it counts only when the
    // result is true.
    return a >= -32768 && a <= 32767 && b >= -32768 && b <= 32767;
}

// Random loadable objects: every line of the load file reads back as the conversion of its
// record, the start as the start word, and nothing else stands in the file.
TEST(LoadFile, LinesReadBackAsTheConvertedRecords) {
    // The fixed seed makes a failing round come back when the same build runs again.
    std::mt19937 gen(12);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // From 0 to 39 records, so objects holding only a start word occur too.
        const int count = static_cast<int>(gen() % 40);
        std::string object = bytes({static_cast<int>(gen() & 0xFF), static_cast<int>(gen() & 0xFF)});
        for (int k = 0; k < count; ++k) {
            // Values from the edges as often as from anywhere.
            auto value = [&] {
                static const int kEdges[] = {0, 1, -1, 0x7FFF, -0x8000, 7999, 8000, -8000};
                // Drawn values above 0x7FFF stand for negative ones once stored in 16 bits: 0xFFFF
                // reads back as -1.
                return gen() % 2 ? kEdges[gen() % 8] : static_cast<int>(gen() & 0xFFFF);
            };
            // Opcodes 0 to 9 and modes 0 to 3 keep each record loadable; A mode 2 with B mode 1,
            // for example, gives 2 * 16 + 1 = 0x21.
            object += record(static_cast<int>(gen() % 10), static_cast<int>(gen() % 4 * 16 + gen() % 4), value(), value());
        }
        ASSERT_FALSE(brant::check_object(object));
        std::istringstream text(loadfile(object, "r"));
        std::string line;
        ASSERT_TRUE(std::getline(text, line));
        EXPECT_EQ(line, ";redcode");
        ASSERT_TRUE(std::getline(text, line));
        EXPECT_EQ(line, ";name r");
        ASSERT_TRUE(std::getline(text, line));
        EXPECT_EQ(line, ";assert 1");
        ASSERT_TRUE(std::getline(text, line));
        // The reader goes through the same object beside the text: the start word first, then one
        // record for each line, so line k is compared with record k.
        brant::ObjectReader reader = brant::object_reader(object);
        uint16_t start = 0;
        ASSERT_TRUE(brant::read_start(reader, start));
        EXPECT_EQ(line, "ORG " + std::to_string(static_cast<int16_t>(start)));
        for (int k = 0; k < count; ++k) {
            ASSERT_TRUE(std::getline(text, line));
            brant::Record r;
            ASSERT_TRUE(brant::read_record(reader, r));
            brant::Instruction expected, read;
            // The expected side is the converted instruction, not the raw record, since the
            // conversion changes fields of JMP and SPL.
            ASSERT_EQ(brant::to_instruction(r, expected), brant::RecordFault::none);
            ASSERT_TRUE(parse_line(line, read)) << line;
            EXPECT_EQ(read, expected) << line;
        }
        ASSERT_TRUE(std::getline(text, line));
        EXPECT_EQ(line, "END");
        // A failed read here shows that END was the last line.
        EXPECT_FALSE(std::getline(text, line));
    }
}

}  // namespace

}  // namespace loadfile_test
