// Tests of the disassembler's core: decoding records and the text of their lines.
#include "disassembler/disasm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testutil.h"

namespace disasm_test {

namespace {

using testutil::bytes;

// The text that disassemble prints for the object file `file`.
std::string disassemble(std::string file, bool absolute = false) {
    std::FILE* in = fmemopen(file.data(), file.size(), "rb");
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    brant::Disassembler d;
    d.absolute = absolute;
    EXPECT_TRUE(brant::disassemble(d, in, out));
    std::fclose(in);
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

const std::string kNoStart = bytes({0xFF, 0xFF});  // start word -1: no record is marked

// One record at index 0, shown with and without absolute targets.
TEST(Disasm, RecordFields) {
    struct Case { std::string record, plain, absolute; };
    std::vector<Case> cases = {
        {bytes({0x01, 0x01, 0x00, 0x00, 0x01, 0x00}),
         "0000  1 0-0000 1-0001   \tMOV\t#0\t1\t\n", "0000  1 0-0000 1-0001   \tMOV\t#0\t1 =1\t\n"},
        // Opcodes above 9 show as A and ??? with both operands.
        {bytes({0x0F, 0x12, 0x05, 0x00, 0x06, 0x00}),
         "0000  A 1-0005 2-0006   \t???\t5\t@6\t\n", "0000  A 1-0005 2-0006   \t???\t5 =5\t@6 =6\t\n"},
        {bytes({0x0A, 0x11, 0x01, 0x00, 0x02, 0x00}),
         "0000  A 1-0001 1-0002   \t???\t1\t2\t\n", "0000  A 1-0001 1-0002   \t???\t1 =1\t2 =2\t\n"},
        {bytes({0xFF, 0x11, 0x01, 0x00, 0x02, 0x00}),
         "0000  A 1-0001 1-0002   \t???\t1\t2\t\n", "0000  A 1-0001 1-0002   \t???\t1 =1\t2 =2\t\n"},
        // Mode fields above 3 show as 4 and ?, and take a target.
        {bytes({0x01, 0x45, 0x03, 0x00, 0xFD, 0xFF}),
         "0000  1 4-0003 4-FFFD   \tMOV\t?3\t?-3\t\n", "0000  1 4-0003 4-FFFD   \tMOV\t?3 =3\t?-3 =FFFD\t\n"},
        {bytes({0x01, 0x13, 0x01, 0x00, 0x02, 0x00}),
         "0000  1 1-0001 3-0002   \tMOV\t1\t<2\t\n", "0000  1 1-0001 3-0002   \tMOV\t1 =1\t<2 =2\t\n"},
        {bytes({0x01, 0x40, 0x01, 0x00, 0x02, 0x00}),
         "0000  1 4-0001 0-0002   \tMOV\t?1\t#2\t\n", "0000  1 4-0001 0-0002   \tMOV\t?1 =1\t#2\t\n"},
        {bytes({0x01, 0x05, 0x01, 0x00, 0x02, 0x00}),
         "0000  1 0-0001 4-0002   \tMOV\t#1\t?2\t\n", "0000  1 0-0001 4-0002   \tMOV\t#1\t?2 =2\t\n"},
        {bytes({0x01, 0xFF, 0x01, 0x00, 0x02, 0x00}),
         "0000  1 4-0001 4-0002   \tMOV\t?1\t?2\t\n", "0000  1 4-0001 4-0002   \tMOV\t?1 =1\t?2 =2\t\n"},
        // The extreme values, and targets that wrap in 16 bits.
        {bytes({0x08, 0x22, 0xFF, 0x7F, 0x00, 0x80}),
         "0000  8 2-7FFF 2-8000   \tCMP\t@32767\t@-32768\t\n",
         "0000  8 2-7FFF 2-8000   \tCMP\t@32767 =7FFF\t@-32768 =8000\t\n"},
        {bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x80}),
         "0000  0 0-0000 0-8000   \tDAT\t#-32768\t\n", "0000  0 0-0000 0-8000   \tDAT\t#-32768\t\n"},
        {bytes({0x04, 0x30, 0xFF, 0xFF, 0x00, 0x00}),
         "0000  4 3-FFFF 0-0000   \tJMP\t<-1\t\n", "0000  4 3-FFFF 0-0000   \tJMP\t<-1 =FFFF\t\n"},
    };
    // Every opcode byte: 0..9 are the instructions, every other byte shows as A and ??? with
    // both operands.
    const char* const kShown[10][2] = {
        {"DAT\t<7\t", "DAT\t<7 =7\t"},          {"MOV\t@5\t<7\t", "MOV\t@5 =5\t<7 =7\t"},
        {"ADD\t@5\t<7\t", "ADD\t@5 =5\t<7 =7\t"}, {"SUB\t@5\t<7\t", "SUB\t@5 =5\t<7 =7\t"},
        {"JMP\t@5\t", "JMP\t@5 =5\t"},          {"JMZ\t@5\t<7\t", "JMZ\t@5 =5\t<7 =7\t"},
        {"JMN\t@5\t<7\t", "JMN\t@5 =5\t<7 =7\t"}, {"DJN\t@5\t<7\t", "DJN\t@5 =5\t<7 =7\t"},
        {"CMP\t@5\t<7\t", "CMP\t@5 =5\t<7 =7\t"}, {"SPL\t<7\t", "SPL\t<7 =7\t"},
    };
    for (int byte = 0; byte <= 255; ++byte) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "0000  %X 2-0005 3-0007   \t", byte <= 9 ? byte : 10);
        std::string plain = byte <= 9 ? kShown[byte][0] : "???\t@5\t<7\t";
        std::string absolute = byte <= 9 ? kShown[byte][1] : "???\t@5 =5\t<7 =7\t";
        cases.push_back({bytes({byte, 0x23, 0x05, 0x00, 0x07, 0x00}), hex + plain + "\n", hex + absolute + "\n"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(disassemble(kNoStart + c.record), c.plain);
        EXPECT_EQ(disassemble(kNoStart + c.record, true), c.absolute);
    }
}

// DAT and SPL show only the B operand, JMP only the A operand, the others both.
TEST(Disasm, OperandsShownPerOpcode) {
    const char* const text[] = {
        "\tDAT\t7\t", "\tMOV\t@5\t7\t", "\tADD\t@5\t7\t", "\tSUB\t@5\t7\t", "\tJMP\t@5\t",
        "\tJMZ\t@5\t7\t", "\tJMN\t@5\t7\t", "\tDJN\t@5\t7\t", "\tCMP\t@5\t7\t", "\tSPL\t7\t",
    };
    for (int op = 0; op <= 9; ++op) {
        const std::string hex = "0000  " + std::to_string(op) + " 2-0005 1-0007   ";
        EXPECT_EQ(disassemble(kNoStart + bytes({op, 0x21, 0x05, 0x00, 0x07, 0x00})), hex + text[op] + "\n");
    }
}

// The start mark goes on the record whose index equals the start word, if any.
TEST(Disasm, StartMark) {
    const std::string rec = bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    const std::string line0 = "0000  0 0-0000 0-0000   ", line1 = "0001  0 0-0000 0-0000   ";
    struct Case { std::string start; int records; std::string text; };
    const Case cases[] = {
        {bytes({0x00, 0x00}), 1, line0 + "START:\tDAT\t#0\t\n"},
        {bytes({0x01, 0x00}), 1, line0 + "\tDAT\t#0\t\n"},
        {bytes({0xFF, 0xFF}), 1, line0 + "\tDAT\t#0\t\n"},
        {bytes({0x01, 0x00}), 2, line0 + "\tDAT\t#0\t\n" + line1 + "START:\tDAT\t#0\t\n"},
        {bytes({0x02, 0x00}), 2, line0 + "\tDAT\t#0\t\n" + line1 + "\tDAT\t#0\t\n"},
        {bytes({0x00, 0x80}), 2, line0 + "\tDAT\t#0\t\n" + line1 + "\tDAT\t#0\t\n"},
    };
    for (const Case& c : cases) {
        std::string file = c.start;
        for (int i = 0; i < c.records; ++i) file += rec;
        EXPECT_EQ(disassemble(file), c.text);
    }
    // Indexes past 32,767: the start word and the index are compared as the same 16-bit words.
    struct Far { std::string start; int records; long marked; };  // marked: -1 for none
    const Far far[] = {
        {bytes({0x00, 0x80}), 32769, 32768},
        {bytes({0x00, 0x80}), 32768, -1},
        {bytes({0xFF, 0xFF}), 65536, 65535},
    };
    for (const Far& c : far) {
        SCOPED_TRACE(c.records);
        std::string file = c.start;
        for (int i = 0; i < c.records; ++i) file += rec;
        const std::string text = disassemble(file);
        const std::size_t line = (line0 + "\tDAT\t#0\t\n").size();  // every line but the marked one
        ASSERT_EQ(text.size(), c.records * line + (c.marked < 0 ? 0 : 6));
        std::size_t mark = text.find("START:");
        if (c.marked < 0) {
            EXPECT_EQ(mark, std::string::npos);
        } else {
            EXPECT_EQ(mark, c.marked * line + 24);
            EXPECT_EQ(text.find("START:", mark + 1), std::string::npos);
        }
    }
}

// Targets are the record index plus the value in 16 bits.
TEST(Disasm, TargetsWrap) {
    const std::string file = kNoStart + bytes({0x04, 0x10, 0xFD, 0xFF, 0x00, 0x00,   // 0: JMP -3
                                               0x04, 0x10, 0xFF, 0x7F, 0x00, 0x00,   // 1: JMP 32767
                                               0x04, 0x10, 0xFD, 0xFF, 0x00, 0x00,   // 2: JMP -3
                                               0x04, 0x10, 0xFD, 0xFF, 0x00, 0x00}); // 3: JMP -3
    EXPECT_EQ(disassemble(file, true),
              "0000  4 1-FFFD 0-0000   \tJMP\t-3 =FFFD\t\n"
              "0001  4 1-7FFF 0-0000   \tJMP\t32767 =8000\t\n"
              "0002  4 1-FFFD 0-0000   \tJMP\t-3 =FFFF\t\n"
              "0003  4 1-FFFD 0-0000   \tJMP\t-3 =0\t\n");
}

// The record index is a 16-bit counter: past 65535 it starts again at 0, marks included.
TEST(Disasm, RecordIndexWraps) {
    std::string file = bytes({0x00, 0x00});
    for (int i = 0; i < 65537; ++i) file += bytes({0x04, 0x10, 0xFF, 0xFF, 0x00, 0x00});
    const std::string text = disassemble(file, true);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(lines.size(), 65537u);
    EXPECT_EQ(lines[0], "0000  4 1-FFFF 0-0000   START:\tJMP\t-1 =FFFF\t");
    EXPECT_EQ(lines[32767], "7FFF  4 1-FFFF 0-0000   \tJMP\t-1 =7FFE\t");
    EXPECT_EQ(lines[32768], "8000  4 1-FFFF 0-0000   \tJMP\t-1 =7FFF\t");
    EXPECT_EQ(lines[65535], "FFFF  4 1-FFFF 0-0000   \tJMP\t-1 =FFFE\t");
    EXPECT_EQ(lines[65536], "0000  4 1-FFFF 0-0000   START:\tJMP\t-1 =FFFF\t");
}

// An object file produced on the fly, one stdio buffer at a time, with a watch on how much
// text the core holds back: it must never be more than one output block and a line.
struct Flow {
    std::size_t records = 0;    // records to deliver
    std::size_t delivered = 0;  // bytes of the file handed over so far
    std::size_t written = 0;    // bytes of text received so far
    std::size_t line = 0;       // length of every line
    std::size_t most_held = 0;  // the most text held back at the time of a read
    bool fail_writes = false;
};

ssize_t flow_read(void* cookie, char* buf, size_t size) {
    Flow& f = *static_cast<Flow*>(cookie);
    // Every byte handed over before has been consumed; whole records have been printed.
    std::size_t printed = f.delivered >= 2 ? (f.delivered - 2) / 6 : 0;
    if (printed * f.line > f.written) f.most_held = std::max(f.most_held, printed * f.line - f.written);
    static const unsigned char record[6] = {0x01, 0x11, 0x00, 0x00, 0x01, 0x00};
    std::size_t total = 2 + 6 * f.records, n = 0;
    for (; n < size && f.delivered < total; ++n, ++f.delivered)
        buf[n] = static_cast<char>(f.delivered < 2 ? 0xFF : record[(f.delivered - 2) % 6]);
    return static_cast<ssize_t>(n);
}

ssize_t flow_write(void* cookie, const char*, size_t size) {
    Flow& f = *static_cast<Flow*>(cookie);
    if (f.fail_writes) return 0;  // a cookie reports a failed write as 0
    f.written += size;
    return static_cast<ssize_t>(size);
}

TEST(Disasm, OutputHeldBackIsBounded) {
    Flow flow;
    flow.records = 40000;
    flow.line = std::strlen("0000  1 1-0000 1-0001   \tMOV\t0\t1\t\n");
    std::FILE* in = fopencookie(&flow, "rb", {flow_read, nullptr, nullptr, nullptr});
    std::FILE* out = fopencookie(&flow, "wb", {nullptr, flow_write, nullptr, nullptr});
    std::setvbuf(out, nullptr, _IONBF, 0);
    brant::Disassembler d;
    EXPECT_TRUE(brant::disassemble(d, in, out));
    std::fclose(in);
    std::fclose(out);
    EXPECT_EQ(flow.written, flow.records * flow.line);
    EXPECT_LE(flow.most_held, 65536 + flow.line);
}

TEST(Disasm, FailedWriteStopsAndIsReported) {
    Flow flow;
    flow.records = 40000;
    flow.line = std::strlen("0000  1 1-0000 1-0001   \tMOV\t0\t1\t\n");
    flow.fail_writes = true;
    std::FILE* in = fopencookie(&flow, "rb", {flow_read, nullptr, nullptr, nullptr});
    std::FILE* out = fopencookie(&flow, "wb", {nullptr, flow_write, nullptr, nullptr});
    std::setvbuf(out, nullptr, _IONBF, 0);
    brant::Disassembler d;
    EXPECT_FALSE(brant::disassemble(d, in, out));
    EXPECT_LT(flow.delivered, 2 + 6 * flow.records);
    std::fclose(in);
    std::fclose(out);
}

}  // namespace

}  // namespace disasm_test
