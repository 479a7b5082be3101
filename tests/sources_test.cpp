// Tests of the loader's text path: a load file, as a program of the hills' dialect, loads into
// the cells of the object brantd -l wrote it from, with the blanks, case and comments of other
// tools; every modifier under the '88 rules and only the record's under the '86; what the rules
// cannot run refused with its line; and every corpus program loads from its load file into the
// cells of its object, and battles as it where the '86 cells may differ.
#include "mars/api/sources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/instruction.h"
#include "common/objectfile.h"
#include "common/opcodes.h"
#include "assembler/inmemory.h"
#include "disassembler/loadfile.h"
#include "mars/api/runs.h"
#include "mars/battle/battle.h"
#include "mars/battle/loader.h"
#include "mars/engine/rules86.h"
#include "mars/engine/rules88.h"
#include "testutil.h"

namespace sources_test {

using namespace brant;
using namespace testutil;

namespace {

constexpr uint32_t kCoreSize = 8000;
constexpr uint32_t kMaxLength = 1000;  // the most instructions a text may hold

// What brantd -l writes for `object`.
std::string loadfile_of(const std::string& object) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    EXPECT_TRUE(write_loadfile(object, "prog", out));
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

// The settings the texts are loaded for: `rules`, programs of up to kMaxLength instructions.
Settings settings_for(const RuleSet& rules, uint32_t max_length = kMaxLength) {
    Settings s;
    s.rules = &rules;
    s.max_length = max_length;
    s.distance = max_length;
    return s;
}

// Loads `text` as a program of the hills' dialect; on failure returns false with the reason.
bool load_text(const std::string& text, const RuleSet& rules, LoadedProgram& out, std::string& error,
               uint32_t max_length = kMaxLength) {
    return load_for_battle(ProgramForm::dialect, text, "prog", settings_for(rules, max_length), TextTerms{}, out, error);
}

// Loads `text`, failing the test with the reason when it is refused.
LoadedProgram read_ok(const std::string& text, const RuleSet& rules) {
    LoadedProgram out;
    std::string error;
    EXPECT_TRUE(load_text(text, rules, out, error)) << error << "\n" << text;
    return out;
}

// Every record that an instruction stands for (opcode, both modes, values at their limits), as
// brantd -l writes them, loads into the object's cells under both rules (one opcode a program);
// the '86 cells differ only where JMP or SPL held $0 in its unseen field, which reads back as #0
// (see record_of).
TEST(TextProgram, ReadsWhatBrantdWritesIntoTheObjectsCells) {
    const int values[] = {0, 7, -1, 0x7FFF, -0x8000};
    for (int opcode = DAT; opcode <= SPL; ++opcode) {
        SCOPED_TRACE(opcode);
        std::string object;
        append_word(object, 3);
        std::vector<Record> records;
        for (int amode = 0; amode < kModeCount; ++amode)
            for (int bmode = 0; bmode < kModeCount; ++bmode)
                for (int v : values) {
                    records.push_back(make_record(opcode, amode, bmode, static_cast<uint16_t>(v), 0));
                    records.push_back(make_record(opcode, amode, bmode, 1, static_cast<uint16_t>(v)));
                }
        for (const Record& r : records) append_record(object, r);
        const std::string text = loadfile_of(object);

        LoadedProgram from_object;
        std::string error;
        ASSERT_TRUE(load_program(object, kMaxLength, from_object, error)) << error;
        const std::vector<Cell> object88 = program_cells(from_object, kRules88, kCoreSize);
        const std::vector<Cell> object86 = program_cells(from_object, kRules86, kCoreSize);
        for (const RuleSet* rules : {&kRules88, &kRules86}) {
            SCOPED_TRACE(rules == &kRules86 ? "'86" : "'88");
            const LoadedProgram from_text = read_ok(text, *rules);
            EXPECT_EQ(from_text.start, 3u);
            EXPECT_EQ(from_text.name, "prog");
            ASSERT_EQ(from_text.instructions.size(), records.size());
            EXPECT_EQ(program_cells(from_text, kRules88, kCoreSize), object88);
            const std::vector<Cell> text86 = program_cells(from_text, kRules86, kCoreSize);
            for (std::size_t i = 0; i < records.size(); ++i) {
                SCOPED_TRACE(i);
                const bool spl = records[i].opcode == SPL;
                const int unseen_mode = spl ? record_amode(records[i]) : record_bmode(records[i]);
                const uint16_t unseen = spl ? records[i].a : records[i].b;
                Instruction in;
                to_instruction(records[i], in);
                if (opcode_info(records[i].opcode).target && unseen_mode == DIRECT && unseen == 0)
                    EXPECT_EQ(text86[i], rules86_cell(record_of(in), kCoreSize));
                else
                    EXPECT_EQ(text86[i], object86[i]);
            }
        }
    }
}

// The blanks, letter case, comments and line ends that other tools write, and END, after which
// nothing is read.
TEST(TextProgram, BlanksCaseCommentsAndEnd) {
    const Instruction expected{MOV, Modifier::AB, IMMEDIATE, DIRECT, 3, -4};
    const char* const texts[] = {
        "MOV.AB #3, $-4\n",
        "MOV.AB #3, $-4",
        "  mov.ab   #3,$-4  ; a comment, with MOV.I $0, $1\n",
        "MOV . AB # 3 , $ -4\n",
        "\tMov.aB\t#+3,\t$-4\r\n",
        ";redcode\n;name prog\n;author someone\n\n   \nMOV.AB #3, $-4\nEND\nnot Redcode; END ends the reading\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const LoadedProgram read = read_ok(text, kRules88);
        ASSERT_EQ(read.instructions.size(), 1u);
        EXPECT_EQ(read.instructions[0], expected);
        EXPECT_EQ(read.start, 0u);
    }
}

// Under the '88 rules every modifier reads as written, into the cell that runs it; under the '86
// rules only the one the record implies, which brantd -l writes.
TEST(TextProgram, ModifiersUnderEachRules) {
    for (const OpcodeInfo& info : kOpcodeInfo) {
        for (int m = 0; m < kModifierCount; ++m) {
            const Modifier modifier = static_cast<Modifier>(m);
            const std::string op = std::string(info.mnemonic) + "." + modifier_name(modifier);
            SCOPED_TRACE(op);
            const std::string text = ";assert 1\n" + op + " $1, @2\n";
            const LoadedProgram read = read_ok(text, kRules88);
            ASSERT_EQ(read.instructions.size(), 1u);
            EXPECT_EQ(read.instructions[0], (Instruction{static_cast<uint8_t>(info.opcode), modifier, DIRECT, INDIRECT, 1, 2}));
            EXPECT_EQ(program_cells(read, kRules88, kCoreSize)[0].code, cell_code(info.opcode, m, DIRECT, INDIRECT));

            Instruction implied;
            to_instruction(record_of(read.instructions[0]), implied);
            LoadedProgram under86;
            std::string fault;
            const bool read86 = load_text(text, kRules86, under86, fault);
            EXPECT_EQ(read86, modifier == implied.modifier);
            if (!read86) {
                EXPECT_EQ(fault, "line 2: " + op + " $1, @2: under the '86 rules, which run records as they stand, this "
                                 "instruction's modifier is ." + modifier_name(implied.modifier));
            }
        }
    }
}

// The start: ORG's offset, before or after the instructions, or END's; 0 without either.
TEST(TextProgram, StartFromOrgOrEnd) {
    struct Case {
        const char* text;
        uint32_t start;
    };
    const Case cases[] = {
        {"DAT.F #0, #0\nDAT.F #0, #0\n", 0},
        {"ORG 1\nDAT.F #0, #0\nDAT.F #0, #0\n", 1},
        {"DAT.F #0, #0\nDAT.F #0, #0\norg   +1 ; the second\n", 1},
        {"DAT.F #0, #0\nDAT.F #0, #0\nEND 1\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_ok(c.text, kRules88).start, c.start);
    }
}

// What the rules cannot run is refused with its line, naming the instruction; what does not
// assemble, with the count of its errors.
TEST(TextProgram, RefusesWithLineAndReason) {
    const std::string runs = "the '88 rules run only the opcodes DAT to SLT";
    struct Case {
        std::string text;
        const RuleSet* rules;
        std::string error;
    };
    const Case cases[] = {
        {";redcode\nMOV.I $0, $1\nSLT.B #1, $2\n", &kRules86,
         "line 3: SLT.B #1, $2: needs the '94 rules: the '86 rules run only the opcodes DAT to SPL (not SLT)"},
        {"MUL.F $1, $2\n", &kRules88, "line 1: MUL.F $1, $2: needs the '94 rules: " + runs + " and the modes # $ @ <"},
        {"\n\nMOV.I *0, $1\n", &kRules88, "line 3: MOV.I *0, $1: needs the '94 rules: " + runs + " and the modes # $ @ <"},
        {"MOV.I $0, }1\n", &kRules86,
         "line 1: MOV.I $0, }1: needs the '94 rules: the '86 rules run only the opcodes DAT to SPL and the modes # $ @ <"},
        {"NOP.F $0, >1\n", &kRules86,
         "line 1: NOP.F $0, >1: needs the '94 rules: the '86 rules run only the opcodes DAT to SPL and the modes # $ @ <"},
        {"MOV.I $0 $1\n", &kRules88, "2 errors in assembly: no battle"},
        {"MOV.I $0, $1\nJMP\n", &kRules88, "1 error in assembly: no battle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LoadedProgram out;
        out.start = 9;
        std::string error;
        EXPECT_FALSE(load_text(c.text, *c.rules, out, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(out.start, 9u) << "left as it was";
        EXPECT_TRUE(out.instructions.empty());
    }
}

// The loader checks a text's length and start as an object's, where the assembler left them.
TEST(TextProgram, LoaderChecksLengthAndStart) {
    struct Case {
        const char* text;
        uint32_t max_length;
        const char* error;
    };
    const Case cases[] = {
        {";redcode\nEND\n", 100, "holds no instructions"},
        {"DAT.F #0, #0\nDAT.F #0, #0\nDAT.F #0, #0\n", 2, "1 error in assembly: no battle"},
        {"ORG 2\nDAT.F #0, #0\nDAT.F #0, #0\n", 100, "start 2 is outside its 2 instructions"},
        {"ORG -1\nDAT.F #0, #0\n", 100, "start 7999 is outside its 1 instructions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LoadedProgram p;
        std::string error;
        EXPECT_FALSE(load_text(c.text, kRules88, p, error, c.max_length));
        EXPECT_EQ(error, c.error);
    }
}

// Loads `object`'s bytes, failing the test with the reason when they are refused.
LoadedProgram object_program(const std::string& object) {
    LoadedProgram p;
    std::string error;
    EXPECT_TRUE(load_program(object, kMaxLength, p, error)) << error;
    return p;
}

// Every corpus program, given as its own brantd -l output, loads into the cells of its object
// under both rules, so that it battles as its object does. Under the '86 rules the cells may differ
// only where JMP or SPL held $0 in its unseen field (see record_of): there a few seeded rounds
// against a fixed opponent must end as the object's.
TEST(TextProgramCorpus, EveryProgramBattlesAsItsObject) {
    if (*CORPUS_SKIP) GTEST_SKIP() << CORPUS_SKIP;
    const std::vector<std::string> programs = corpus_programs();
    ASSERT_FALSE(programs.empty()) << "no programs in " << corpus_dir();
    const Assembly opponent = assemble_source(read_file(source_dir() + "/examples/bomber.rdc"), "bomber.rdc");
    ASSERT_FALSE(opponent.object.empty());
    const LoadedProgram bomber = object_program(opponent.object);
    for (const std::string& file : programs) {
        SCOPED_TRACE(file);
        const Assembly a = assemble_source(read_file(corpus_dir() + "/" + file), file);
        ASSERT_FALSE(a.object.empty()) << a.errors << " errors";
        const LoadedProgram from_object = object_program(a.object);
        const std::string text = loadfile_of(a.object);
        for (const RuleSet* rules : {&kRules88, &kRules86}) {
            SCOPED_TRACE(rules == &kRules86 ? "'86" : "'88");
            const LoadedProgram from_text = read_ok(text, *rules);
            EXPECT_EQ(from_text.start, from_object.start);
            const std::vector<Cell> cells = program_cells(from_text, *rules, kCoreSize);
            if (cells == program_cells(from_object, *rules, kCoreSize)) continue;
            ASSERT_EQ(rules, &kRules86) << "the '88 cells differ";
            Settings s;
            s.rounds = 3;
            s.rules = rules;
            s.task_limit = rules->default_task_limit;
            s.threads = 1;
            s.seed = 77;
            const Tally o = run_one_battle(s, {from_object, bomber}).tally;
            const Tally t = run_one_battle(s, {from_text, bomber}).tally;
            EXPECT_EQ(t.survived, o.survived);
            EXPECT_EQ(t.died, o.died);
        }
    }
}

}  // namespace

}  // namespace sources_test
