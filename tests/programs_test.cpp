// Programs as data in the library: instructions made from their names or read as the hills'
// dialect reads them, their text, programs made of them (loaded and checked as load files are),
// and the fields and load text of a program of any form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mars/api/brant.h"
#include "mars/api/loading.h"
#include "mars/engine/rulesets.h"
#include "testutil.h"

namespace programs_test {

using namespace testutil;
namespace api = brant::api;
using brant::Modifier;

namespace {

// Keeps the tables below short. Names are passed as text, so wrong ones can be tried too:
// make_instruction throws api::Error on them, which error_of turns into a string.
api::Instruction make(const char* op, const char* mod, const char* am, int16_t a, const char* bm, int16_t b) {
    return api::make_instruction(op, mod, am, a, bm, b);
}

// Runs f and gives the message of the api::Error it throws, or an empty string when it returns
// normally, so comparing with an expected message also fails when nothing was thrown. An exception
// of another type passes through and fails the test.
std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const api::Error& e) {
        return e.what();
    }
    return "";
}

}  // namespace

// Names in any case, every opcode, modifier and mode; the text a load file writes.
TEST(ApiPrograms, InstructionsFromTheirNamesAndAsText) {
    struct Case {
        api::Instruction in;
        const char* text;
        api::Instruction expected;
    };
    const Case cases[] = {
        {make("mov", "i", "$", 0, "$", 1), "MOV.I $0, $1",
         {.opcode = brant::MOV, .modifier = Modifier::I, .amode = brant::DIRECT, .bmode = brant::DIRECT, .a = 0, .b = 1}},
        {make("DAT", "F", "#", -1, "<", -32767), "DAT.F #-1, <-32767",
         {.opcode = brant::DAT, .modifier = Modifier::F, .amode = brant::IMMEDIATE, .bmode = brant::PREDECREMENT, .a = -1,
          .b = -32767}},
        {make("Stp", "bA", "*", 5, ">", 32767), "STP.BA *5, >32767",
         {.opcode = brant::STP, .modifier = Modifier::BA, .amode = brant::A_INDIRECT, .bmode = brant::B_POSTINCREMENT,
          .a = 5, .b = 32767}},
        {make("NOP", "X", "{", 0, "}", 0), "NOP.X {0, }0",
         {.opcode = brant::NOP, .modifier = Modifier::X, .amode = brant::A_PREDECREMENT,
          .bmode = brant::A_POSTINCREMENT, .a = 0, .b = 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.in, c.expected) << c.text;
        EXPECT_EQ(api::instruction_text(c.in), c.text);
        // The core size of 65535 lets the widest fields in the table come back unchanged, since
        // its reduced values run from -32767 to 32767. In a core of 8000, 32767 would come back as
        // 767.
        EXPECT_EQ(api::parse_instruction(c.text, 65535), c.in) << c.text;
    }
}

TEST(ApiPrograms, WrongNamesAndTextAreNamed) {
    EXPECT_EQ(error_of([] { make("MOVE", "I", "$", 0, "$", 0); }), "opcode \"MOVE\": no such opcode");
    EXPECT_EQ(error_of([] { make("MOV", "", "$", 0, "$", 0); }), "modifier \"\": no such modifier (A B AB BA F X I)");
    EXPECT_EQ(error_of([] { make("MOV", "I", "&", 0, "$", 0); }), "a_mode \"&\": no such mode (#$@<*{}>)");
    EXPECT_EQ(error_of([] { make("MOV", "I", "$", 0, "", 0); }), "b_mode \"\": no such mode (#$@<*{}>)");
    EXPECT_EQ(error_of([] { api::parse_instruction("jmp 1\njmp 2"); }), "\"jmp 1\njmp 2\": holds 2 instructions, not one");
    // Only the unknown label has to appear in the message; the rest of the wording is left free.
    EXPECT_NE(error_of([] { api::parse_instruction("jmp nowhere"); }).find("nowhere"), std::string::npos);
    // A core size of 0 leaves nothing to reduce fields by, so the call must throw; any message
    // will do.
    EXPECT_NE(error_of([] { api::parse_instruction("dat 0", 0); }), "");
}

TEST(ApiPrograms, ParsingTakesTheDialectsDefaultsAndReducesToTheCore) {
    EXPECT_EQ(api::parse_instruction("mov 0, 1"), make("MOV", "I", "$", 0, "$", 1));
    // With no modifier written, an immediate A and a direct B give AB.
    EXPECT_EQ(api::parse_instruction("add #4, 3"), make("ADD", "AB", "#", 4, "$", 3));
    // No core size is given, and the default works out as 8000: -8001 + 8000 = -1. The missing B
    // operand becomes $0.
    EXPECT_EQ(api::parse_instruction("jmp -8001"), make("JMP", "B", "$", -1, "$", 0));
    EXPECT_EQ(api::parse_instruction("jmp 4000"), make("JMP", "B", "$", 4000, "$", 0));
    // Reduced fields run from -3999 to 4000, so 4000 above stays and 4001 becomes 4001 - 8000 =
    // -3999.
    EXPECT_EQ(api::parse_instruction("jmp 4001"), make("JMP", "B", "$", -3999, "$", 0));
}

// A program of instructions battles as the object of the same program does; its fields are the
// object's, read back.
TEST(ApiPrograms, AProgramOfInstructionsIsTheObjectsProgram) {
    const api::Program object = api::assemble(read_file(source_dir() + "/examples/bomber.rdc"), "bomber.rdc");
    const api::ProgramFields fields = api::fields_of(object);
    // Guards against a trivial comparison: the example must yield several instructions before the
    // copies made from them mean anything.
    ASSERT_GT(fields.instructions.size(), 1u);
    const api::Program made = api::from_instructions(fields.instructions, fields.start, "bomber");
    const api::Program imp = api::from_instructions({make("MOV", "I", "$", 0, "$", 1)}, 0, "imp");
    const api::Program from_text = api::from_load_text(api::load_text(made), "bomber");
    EXPECT_EQ(api::fields_of(from_text).instructions, fields.instructions);
    for (const char* rules : {"88", "86"}) {
        api::Settings s;
        s.rounds = 40;
        // With one fixed seed the three battles draw the same positions, so equal wins and ties
        // show equal programs and not luck.
        s.seed = 3;
        s.rules = api::rules_named(rules);
        const api::BattleResult a = api::battle({object, imp}, s), b = api::battle({made, imp}, s),
                                c = api::battle({from_text, imp}, s);
        EXPECT_EQ(a.wins, b.wins) << rules;
        EXPECT_EQ(a.ties, b.ties) << rules;
        EXPECT_EQ(a.wins, c.wins) << rules;
    }
}

TEST(ApiPrograms, AProgramOfInstructionsIsCheckedAsItLoads) {
    struct Case {
        std::vector<api::Instruction> instructions;
        uint32_t start;
        const char* rules;
        const char* error;  // the start of the message, after "NAME: "
    };
    const api::Instruction imp = make("MOV", "I", "$", 0, "$", 1);
    // Start 2 is one past the last index of two instructions. The MUL row puts the bad instruction
    // second, so the index in the message is tested as well.
    const Case cases[] = {
        {{}, 0, "88", "holds no instructions"},
        {{imp, imp}, 2, "88", "start"},
        {{imp, make("MUL", "B", "#", 1, "$", 1)}, 0, "88", "instructions[1]: MUL.B #1, $1: needs the '94 rules"},
        {{make("MOV", "I", ">", 1, "$", 1)}, 0, "88", "instructions[0]: "},
        {{make("MOV", "X", "$", 1, "$", 1)}, 0, "86", "instructions[0]: MOV.X"},
    };
    for (const Case& c : cases) {
        brant::LoadedProgram loaded;
        std::string error;
        // Making the program must not throw even for these bad rows: whether an instruction is
        // allowed depends on the rules, which are known only when it is loaded.
        const api::Program p = api::from_instructions(c.instructions, c.start, "p");
        api::Settings run;
        run.rules = api::rules_named(c.rules);
        EXPECT_FALSE(api::load_instructions(p, run, brant::TextTerms{}, loaded, error)) << c.error;
        // A position of 0 from rfind means the message begins with the expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        api::Settings s;
        s.rules = api::rules_named(c.rules);
        // battle throws where load_instructions returns false, with the same message after the
        // program's name.
        EXPECT_EQ(error_of([&] { api::battle({p, p}, s); }), "p: " + error);
    }
}

TEST(ApiPrograms, FieldsAndLoadTextOfEveryForm) {
    const api::Program made = api::from_instructions({make("SPL", "B", "$", 2, "$", 0), make("DAT", "F", "#", 0, "#", 0)},
                                                     1, "s", "an author", 42);
    // ORG carries the start and PIN the pin; neither the name nor the author is written.
    EXPECT_EQ(api::load_text(made),
              "       ORG          1\n"
              "       SPL.B  $     2, $     0     \n"
              "       DAT.F  #     0, #     0     \n"
              "       PIN         42\n"
              "       END\n");
    const api::ProgramFields f = api::fields_of(made);
    EXPECT_EQ((std::tuple{f.start, f.author, f.pin}), (std::tuple{1u, std::string("an author"), std::optional<int64_t>(42)}));
    // An object's records as a MARS holds them: SPL's target in A.
    const api::Program object = api::assemble("\tSPL 2\nstart\tDAT #0\n\tEND\n", "s.rdc");
    const api::ProgramFields g = api::fields_of(object);
    EXPECT_EQ(g.instructions, f.instructions);
    EXPECT_EQ(g.start, 1u);
    // One byte is less than the two-byte start word that even an empty program's object has. Only
    // the leading program name is checked.
    EXPECT_EQ(error_of([] { api::fields_of(api::from_object("\x01", "bad")); }).rfind("bad: ", 0), 0u);
}

}  // namespace programs_test
