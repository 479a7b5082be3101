// End-to-end tests of brantm: command line, file lookup, results, messages and exit statuses.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brant_version.h"
#include "testutil.h"

using namespace testutil;

namespace {

// Start 1: DAT #0, #0; ADD #4, -1; MOV -2, @-2; JMP -2.
const std::string kDwarf = bytes({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x04, 0x00, 0xFF, 0xFF,
                                  0x01, 0x12, 0xFE, 0xFF, 0xFE, 0xFF, 0x04, 0x10, 0xFE, 0xFF, 0x00, 0x00});
// MOV 0, 1.
const std::string kImp = bytes({0x00, 0x00, 0x01, 0x11, 0x00, 0x00, 0x01, 0x00});

const char kUsage[] =
    "BRANTM Redcode battle simulator, version " BRANT_VERSION "\n"
    "Usage: brantm [options] FILE...\n"
    "       brantm --help | --version\n"
    "  -r N   rounds (1)                    -s N   core size (8000)\n"
    "  -c N   cycles until a tie (80000)    -p N   processes per program (8000)\n"
    "  -l N   maximum length (100)          -d N   minimum distance (the maximum length)\n"
    "  -F N   position of the second program in the first round\n"
    "  -g N   seed of the positions         -f     seed from the programs\n"
    "  -k     wins and ties, one line per program\n"
    "  --rules 86|88  the rules of ICWS'86 or ICWS'88 (88); -8 is --rules 88\n"
    "                 under 86 a program has at most 64 tasks unless -p is given\n";

class BrantmRun : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(dir.file("DWARF.MRS"), kDwarf);
        write_file(dir.file("imp.mrs"), kImp);
    }
    RunResult brantm_run(const std::vector<std::string>& args) { return run(brantm(), args, dir.path()); }
    TempDir dir;
};

struct Battle {
    std::vector<std::string> args;
    const char* out;
};

// Results as the reference simulator gives them for the same programs and options.
const Battle kBattles[] = {
    {{"-k", "-r", "100", "-F", "4000", "dwarf", "imp"}, "23 77\n0 77\n"},
    {{"-k", "-r20", "-f", "dwarf", "imp", "dwarf"}, "22 0 2 7 11\n54 0 10 7 3\n70 3 8 7 2\n"},
    {{"-k", "-r", "5", "-f", "imp"}, "0 5 0\n"},
    {{"-r", "100", "-F", "4000", "dwarf", "imp"},
     "program       wins     losses       ties      score\n"
     "DWARF           23          0         77        146\n"
     "imp              0         23         77         77\n"
     "seed 3900\n"},
    {{"-r", "100", "-g", "3900", "imp", "DWARF.MRS"},
     "program       wins     losses       ties      score\n"
     "imp              0         27         73         73\n"
     "DWARF           27          0         73        154\n"
     "seed 3900\n"},
    {{"-r", "5", "-c", "10", "imp"},
     "program       wins     losses       ties      score\n"
     "imp              0          0          5          0\n"},
};

TEST_F(BrantmRun, ResultsOfTheReferenceSimulator) {
    for (const Battle& b : kBattles) {
        RunResult r = brantm_run(b.args);
        EXPECT_EQ(r.out, b.out) << b.args.back();
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

// The name as given, else with .mrs added, either found ignoring case.
TEST_F(BrantmRun, FilesAreFoundAsGivenThenWithMrs) {
    // A file named as given comes first: here "imp" holds a dwarf, which ties with itself where an
    // imp would lose.
    write_file(dir.file("imp"), kDwarf);
    RunResult r = brantm_run({"-k", "-r", "100", "-F", "4000", "IMP", "imp.mrs"});
    EXPECT_EQ(r.out, "23 77\n0 77\n");
    EXPECT_EQ(r.status, 0);
    r = brantm_run({"-r", "2", "-F", "4000", "dwarf.mrs", "Imp.Mrs"});
    EXPECT_NE(r.out.find("\nDWARF "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nimp "), std::string::npos) << r.out;
}

struct Failure {
    std::vector<std::string> args;
    std::string err;
};

TEST_F(BrantmRun, BadFilesAndOptionsFailWithOneMessage) {
    write_file(dir.file("odd.mrs"), kImp.substr(0, 7));
    write_file(dir.file("cut.mrs"), kImp.substr(0, 6));
    write_file(dir.file("empty.mrs"), "");
    write_file(dir.file("long.mrs"), kDwarf);
    write_file(dir.file("start.mrs"), bytes({4, 0}) + kDwarf.substr(2));
    ::mkdir(dir.file("folder.mrs").c_str(), 0755);
    const Failure failures[] = {
        {{"imp", "none"}, "brantm: none: cannot be opened, nor none.mrs: No such file or directory\n"},
        {{"folder"}, "brantm: folder.mrs: cannot be opened: Is a directory\n"},
        {{"folder.mrs"}, "brantm: folder.mrs: cannot be opened: Is a directory\n"},
        {{"imp", "odd"}, "brantm: odd.mrs: cut short: an odd number of bytes (7)\n"},
        {{"cut", "imp"}, "brantm: cut.mrs: cut short: the last record has 2 of its 3 words\n"},
        {{"empty"}, "brantm: empty.mrs: empty file, no start word\n"},
        {{"-l", "3", "imp", "long"}, "brantm: long.mrs: 4 instructions, more than the maximum length 3 (-l)\n"},
        {{"start.MRS"}, "brantm: start.MRS: start 4 is outside its 4 instructions\n"},
        {{"-s", "70000", "imp"}, std::string("brantm: -s 70000: the core size must be a number from 2 to 65535\n") + kUsage},
        {{"-k"}, std::string("brantm: no object file given\n") + kUsage},
        {{"-8", "--rules", "86", "imp"},
         std::string("brantm: -8 asks for the '88 rules: it cannot go with --rules 86\n") + kUsage},
    };
    for (const Failure& f : failures) {
        RunResult r = brantm_run(f.args);
        EXPECT_EQ(r.err, f.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 20);
    }
}

// The '86 rules draw the same positions: -f takes its seed from the programs as under the '88
// rules, and the seed line is the same.
TEST_F(BrantmRun, RulesOf86KeepTheSeed) {
    for (const std::vector<std::string>& seed : {std::vector<std::string>{"-f"}, {"-g", "3900"}}) {
        std::vector<std::string> args = seed;
        args.insert(args.end(), {"-r", "3", "dwarf", "imp"});
        RunResult r88 = brantm_run(args);
        args.insert(args.begin(), {"--rules", "86"});
        RunResult r86 = brantm_run(args);
        ASSERT_EQ(r86.status, 0) << r86.err;
        auto last_line = [](const std::string& out) { return lines_of(out).back(); };
        EXPECT_EQ(last_line(r86.out), last_line(r88.out)) << seed[0];
        EXPECT_EQ(last_line(r86.out).rfind("seed ", 0), 0u) << r86.out;
    }
}

TEST_F(BrantmRun, UsageWithoutArguments) {
    RunResult r = brantm_run({});
    EXPECT_EQ(r.out, kUsage);
    EXPECT_EQ(r.status, 20);
}

// --help and --version as the whole first argument answer with status 0; elsewhere they are
// file names.
TEST_F(BrantmRun, HelpAndVersion) {
    RunResult help = brantm_run({"--help"});
    EXPECT_EQ(help.out, kUsage);
    EXPECT_EQ(help.status, 0);
    RunResult version = brantm_run({"--version"});
    EXPECT_EQ(version.out, "brantm " BRANT_VERSION "\n");
    EXPECT_EQ(version.status, 0);
    RunResult later = brantm_run({"imp", "--help"});
    EXPECT_EQ(later.status, 20);
    EXPECT_NE(later.err.find("--help"), std::string::npos) << later.err;
}

TEST_F(BrantmRun, LostOutputFails) {
    struct stat st;
    if (::stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full";
    RunResult r = run(brantm(), {"-k", "imp"}, dir.path(), "/dev/full");
    EXPECT_EQ(r.err, "brantm: error writing output\n");
    EXPECT_EQ(r.status, 20);
}

}  // namespace
