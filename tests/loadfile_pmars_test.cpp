// Load files read by the reference simulator: every corpus program's load file holds, for pmars,
// the instructions of the original program and those that the shared conversion makes of its
// object; and the default modifiers agree with those pmars gives to programs without them.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/instruction.h"
#include "common/objectfile.h"
#include "common/opcodes.h"
#include "mars/engine/core.h"
#include "testutil.h"

namespace loadfile_pmars_test {

using namespace testutil;

namespace {

constexpr uint32_t kCoreSize = 8000;  // pmars's default core, to which it reduces every value

std::string pmars() { return PMARS_EXE; }

// One instruction as pmars prints it, values reduced to the core; `start` marks its start line.
struct Printed {
    std::string opcode, modifier;
    char amode = 0, bmode = 0;
    uint32_t a = 0, b = 0;
    bool start = false;

    friend bool operator==(const Printed&, const Printed&) = default;
};

std::ostream& operator<<(std::ostream& os, const Printed& p) {
    return os << (p.start ? "START " : "") << p.opcode << "." << p.modifier << " " << p.amode << p.a << ", "
              << p.bmode << p.b;
}

uint32_t reduce(long v) { return static_cast<uint32_t>(((v % kCoreSize) + kCoreSize) % kCoreSize); }

// The instructions of pmars's printout: lines such as "START  MOV.I  $     2, @     2", the
// label in the first seven columns.
std::vector<Printed> parse_printout(const std::string& text) {
    std::vector<Printed> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 8 || line.find('.') == std::string::npos || line.find(',') == std::string::npos) continue;
        Printed p;
        p.start = line.compare(0, 5, "START") == 0;
        std::string rest;
        for (char c : line.substr(7))
            if (c != ' ') rest += c;
        char op[4] = {}, mod[3] = {};
        long a = 0, b = 0;
        if (std::sscanf(rest.c_str(), "%3[A-Z].%2[A-Z]%c%ld,%c%ld", op, mod, &p.amode, &a, &p.bmode, &b) != 6) {
            ADD_FAILURE() << "unread line of pmars: " << line;
            continue;
        }
        p.opcode = op;
        p.modifier = mod;
        p.a = reduce(a);
        p.b = reduce(b);
        out.push_back(p);
    }
    return out;
}

// pmars's report on standard error holds nothing but the warning about a missing ;assert.
void expect_only_assert_warning(const std::string& err) {
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line == "Warning:" || line.find("Missing ';assert'") != std::string::npos ||
            line.rfind("Source: filename", 0) == 0 || line == "Number of warnings: 1")
            continue;
        ADD_FAILURE() << "pmars reports: " << line;
    }
}

// The notes of SOURCES.tsv on a corpus file.
std::string notes_of(const std::string& sources, const std::string& file) {
    std::istringstream lines(sources);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(file + "\t", 0) != 0) continue;
        return line.substr(line.rfind('\t') + 1);
    }
    return {};
}

// The instructions that the shared conversion makes of the records of an object file.
std::vector<Printed> converted(const std::string& object) {
    static const char kModes[] = "#$@<";
    std::vector<Printed> out;
    brant::ObjectReader reader = brant::object_reader(object);
    uint16_t start_word = 0;
    EXPECT_TRUE(brant::read_start(reader, start_word));
    const int16_t start = static_cast<int16_t>(start_word);
    const auto table = brant::make_opcode_table("", "");
    brant::Record record;
    for (std::size_t k = 0; brant::read_record(reader, record); ++k) {
        brant::Instruction in;
        EXPECT_EQ(brant::to_instruction(record, in), brant::RecordFault::none);
        out.push_back({table[in.opcode].data(), brant::modifier_name(in.modifier), kModes[in.amode],
                       kModes[in.bmode], brant::core_value(in.a, kCoreSize), brant::core_value(in.b, kCoreSize),
                       static_cast<int16_t>(k) == start});
    }
    return out;
}

class Pmars : public ::testing::Test {
protected:
    void SetUp() override {
        pmars_ = pmars();
        if (*PMARS_SKIP) GTEST_SKIP() << PMARS_SKIP;
    }
    RunResult print(const std::string& file, const std::string& dir, std::vector<std::string> options = {}) {
        options.insert(options.begin(), {"-r", "0"});
        options.push_back(file);
        return run(pmars_, options, dir);
    }
    std::string pmars_;
};

// For every corpus program: branta assembles it, brantd -l writes its load file, and pmars reads
// that without complaint and holds the original's instructions and the object's converted records.
TEST_F(Pmars, CorpusLoadFilesHoldTheOriginalInstructions) {
    if (*CORPUS_SKIP) GTEST_SKIP() << CORPUS_SKIP;
    std::vector<std::string> programs = corpus_programs();
    ASSERT_FALSE(programs.empty()) << "no programs in " << corpus_dir();
    const std::string sources = read_file(corpus_dir() + "/SOURCES.tsv");
    for (const std::string& file : programs) {
        SCOPED_TRACE(file);
        const std::string stem = file.substr(0, file.size() - 4);
        TempDir dir;
        write_file(dir.file(file), read_file(corpus_dir() + "/" + file));
        ASSERT_EQ(run(branta(), {stem}, dir.path()).status, 0);
        RunResult load = run(brantd(), {stem, "-l"}, dir.path());
        ASSERT_EQ(load.status, 0) << load.out;
        write_file(dir.file(stem + ".red"), load.out);

        RunResult ours = print(stem + ".red", dir.path());
        EXPECT_EQ(ours.status, 0);
        expect_only_assert_warning(ours.err);
        RunResult orig = print(corpus_dir() + "/orig/" + stem + ".red", dir.path());
        ASSERT_EQ(orig.status, 0) << orig.err;
        std::vector<Printed> got = parse_printout(ours.out), want = parse_printout(orig.out);

        // Round trip: pmars holds what the conversion makes of the object's records.
        std::string object;
        for (const auto& [name, bytes] : files_in(dir.path()))
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".MRS") == 0) object = bytes;
        ASSERT_GE(object.size(), 2u);
        EXPECT_EQ(got, converted(object));

        // The original, field for field, the start where the conversion kept it.
        ASSERT_EQ(got.size(), want.size());
        const bool start_differs = notes_of(sources, file).find("start differs") != std::string::npos;
        for (std::size_t k = 0; k < got.size(); ++k) {
            Printed g = got[k], w = want[k];
            if (start_differs) g.start = w.start = false;
            // An object cannot tell JMP x from JMP x, #0; pmars holds the first as JMP x, $0.
            if (w.opcode == "JMP" && w.bmode == '#' && w.b == 0 && g.bmode == '$' && g.b == 0) g.bmode = '#';
            EXPECT_EQ(g, w) << "instruction " << k;
        }
    }
}

// Every opcode with every pair of modes, written without modifiers: pmars gives each the modifier
// that the conversion gives.
TEST_F(Pmars, DefaultModifiersAgree) {
    static const char kModes[] = "#$@<";
    const auto table = brant::make_opcode_table("", "");
    std::string source = ";redcode\n;name modes\n";
    std::vector<std::string> expected;
    for (int op = 0; op < brant::kInstructionCount; ++op)
        for (int am = 0; am < brant::kModeCount; ++am)
            for (int bm = 0; bm < brant::kModeCount; ++bm) {
                source += std::string(table[op].data()) + " " + kModes[am] + "1, " + kModes[bm] + "2\n";
                expected.push_back(std::string(table[op].data()) + "." +
                                   brant::modifier_name(brant::default_modifier(op, am, bm)));
            }
    source += "END\n";
    TempDir dir;
    write_file(dir.file("modes.red"), source);
    RunResult r = print("modes.red", dir.path(), {"-l", "200"});
    ASSERT_EQ(r.status, 0) << r.err;
    expect_only_assert_warning(r.err);
    std::vector<Printed> got = parse_printout(r.out);
    ASSERT_EQ(got.size(), expected.size()) << r.out;
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k].opcode + "." + got[k].modifier, expected[k]) << k;
}

}  // namespace

}  // namespace loadfile_pmars_test
