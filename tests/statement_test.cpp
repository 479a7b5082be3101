// Tests of statement assembly through the built assembler: which immediate operands each
// instruction refuses, and the record it stores otherwise.
#include <gtest/gtest.h>

#include <string>

#include "testutil.h"

namespace statement_test {

using namespace testutil;

namespace {

const std::string kStart = "BRANTA Redcode assembler, version 1.1\n\nPass 1\nPass 2\n";
const std::string kError9 = "Error 9 in P.RDC line 1 : Immediate addressing not allowed here\n";

// One instruction written with an immediate first operand and with an immediate second one.
// A refused line draws error 9 and stores no record: the image keeps the zero record of the
// counted location. Otherwise the row gives the six bytes of the record.
TEST(Statement, ImmediateOperandsPerOpcode) {
    struct Case {
        const char* opcode;
        const char* operands;
        std::string record;  // empty: error 9
    };
    const Case cases[] = {
        {"DAT", "#1", bytes({0x00, 0x00, 0, 0, 1, 0})},         {"DAT", "1, #2", bytes({0x00, 0x01, 0, 0, 1, 0})},
        {"MOV", "#1, 2", bytes({0x01, 0x01, 1, 0, 2, 0})},      {"MOV", "1, #2", ""},
        {"ADD", "#1, 2", bytes({0x02, 0x01, 1, 0, 2, 0})},      {"ADD", "1, #2", ""},
        {"SUB", "#1, 2", bytes({0x03, 0x01, 1, 0, 2, 0})},      {"SUB", "1, #2", ""},
        {"JMP", "#1", ""},                                       {"JMP", "1, #2", bytes({0x04, 0x10, 1, 0, 2, 0})},
        {"JMZ", "#1, 2", ""},                                    {"JMZ", "1, #2", bytes({0x05, 0x10, 1, 0, 2, 0})},
        {"JMN", "#1, 2", ""},                                    {"JMN", "1, #2", bytes({0x06, 0x10, 1, 0, 2, 0})},
        {"DJN", "#1, 2", ""},                                    {"DJN", "1, #2", bytes({0x07, 0x10, 1, 0, 2, 0})},
        {"CMP", "#1, 2", bytes({0x08, 0x01, 1, 0, 2, 0})},      {"CMP", "1, #2", bytes({0x08, 0x10, 1, 0, 2, 0})},
        {"SPL", "#1", bytes({0x09, 0x00, 0, 0, 1, 0})},         {"SPL", "1, #2", bytes({0x09, 0x01, 0, 0, 1, 0})},
    };
    for (const Case& c : cases) {
        const std::string line = std::string("start\t") + c.opcode + "\t" + c.operands;
        SCOPED_TRACE(line);
        TempDir work;
        write_file(work.file("p.rdc"), line + "\n");
        RunResult r = run(branta(), {"p"}, work.path());
        const bool refused = c.record.empty();
        EXPECT_EQ(r.out, kStart + (refused ? kError9 + "\n1 line assembled : 1 error \n"
                                           : "\n1 line assembled : 0 errors\n"));
        EXPECT_EQ(r.status, refused ? 10 : 0);
        EXPECT_EQ(read_file(work.file("P.MRS")), bytes({0, 0}) + (refused ? std::string(6, '\0') : c.record));
    }
}

}  // namespace

}  // namespace statement_test
