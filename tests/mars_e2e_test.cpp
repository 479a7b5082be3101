// End-to-end tests of brantm: command line, file lookup, results, messages and exit statuses.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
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
    "  --replay FILE.html   also write a page that replays a round in a browser\n"
    "  --trace FILE         also write the round's events as text (- for standard output)\n"
    "  --round N            the round that --replay and --trace record (1)\n";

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
    };
    for (const Failure& f : failures) {
        RunResult r = brantm_run(f.args);
        EXPECT_EQ(r.err, f.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 20);
    }
}

// An object file of start word `start` and records {opcode, modes, A field, B field}.
std::string object(uint16_t start, std::initializer_list<std::array<uint16_t, 4>> records) {
    std::string out;
    auto word = [&](uint16_t w) {
        out.push_back(static_cast<char>(w & 0xFF));
        out.push_back(static_cast<char>(w >> 8));
    };
    word(start);
    for (const auto& r : records) {
        word(static_cast<uint16_t>(r[0] | r[1] << 8));
        word(r[2]);
        word(r[3]);
    }
    return out;
}

constexpr uint16_t kDat = 0, kMov = 1, kJmp = 4;
// The modes of A and B: #, #; $, $; $, #.
constexpr uint16_t kImmediate = 0x00, kDirect = 0x11, kDirectA = 0x10;
const std::array<uint16_t, 4> kDatZero = {kDat, kImmediate, 0, 0};
const std::array<uint16_t, 4> kNext = {kJmp, kDirectA, 1, 0};  // JMP 1
// JMP 0: never dies.
const std::string kStay = object(0, {{kJmp, kDirectA, 0, 0}});
// JMP 1, DAT #0: dies on its second instruction.
const std::string kTwoSteps = object(0, {kNext, kDatZero});

// Runs brantm in a fresh directory holding `files`.
RunResult brantm_with(const std::vector<std::pair<std::string, std::string>>& files,
                      const std::vector<std::string>& args) {
    TempDir dir;
    for (const auto& [name, bytes] : files) write_file(dir.file(name), bytes);
    return run(brantm(), args, dir.path());
}

// With three programs, the round ends at the second death: the one left wins, though it would
// die on its fourth instruction if the round ran on. Each program moves first in one round.
TEST(BrantmRounds, SeveralProgramsEndWhenOneIsLeft) {
    // Each dies on the instruction its name counts.
    const std::string four = object(0, {kNext, kNext, kNext, kDatZero});
    const std::string one = object(0, {kDatZero});
    RunResult r = brantm_with({{"four.mrs", four}, {"one.mrs", one}, {"two.mrs", kTwoSteps}},
                              {"-r", "3", "-g", "1", "four", "one", "two"});
    EXPECT_EQ(r.out,
              "program       wins     losses       ties      score\n"
              "four             3          0          0         24\n"
              "one              0          3          0          0\n"
              "two              0          3          0          0\n"
              "seed 1\n");
    EXPECT_EQ(r.status, 0);
}

// Each of two programs runs exactly -c instructions: one that dies on its second survives -c 1
// and dies with -c 2, whether it moves first or second.
TEST(BrantmRounds, EachOfTwoRunsTheCycles) {
    struct Case {
        std::vector<std::string> args;
        const char* out;  // -k: wins and ties of each program
    };
    const Case cases[] = {
        {{"-c", "1", "two", "stay"}, "0 1\n0 1\n"},
        {{"-c", "2", "two", "stay"}, "0 0\n1 0\n"},
        {{"-c", "1", "stay", "two"}, "0 1\n0 1\n"},
        {{"-c", "2", "stay", "two"}, "1 0\n0 0\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-k", "-F", "4000"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = brantm_with({{"two.mrs", kTwoSteps}, {"stay.mrs", kStay}}, args);
        EXPECT_EQ(r.out, c.out) << c.args[1] << " " << c.args[2] << " " << c.args[3];
        EXPECT_EQ(r.status, 0);
    }
}

// -F takes every position from the distance to the core size less it. The first program bombs
// the cells at the distance on either side of it, so the second dies at either end and
// survives one cell further in; one past either end is refused.
TEST(BrantmRounds, PositionFromTheDistanceToTheCoreLessIt) {
    struct Case {
        std::vector<std::string> sizes;  // core size and distance
        uint16_t distance;
        const char* position;
        int status;
        const char* out;  // -k: wins and ties of each program
    };
    const Case cases[] = {
        {{}, 100, "99", 20, ""},
        {{}, 100, "100", 0, "1 0\n0 0\n"},
        {{}, 100, "101", 0, "0 1\n0 1\n"},
        {{}, 100, "7899", 0, "0 1\n0 1\n"},
        {{}, 100, "7900", 0, "1 0\n0 0\n"},
        {{}, 100, "7901", 20, ""},
        {{"-s", "1000", "-d", "300"}, 300, "299", 20, ""},
        {{"-s", "1000", "-d", "300"}, 300, "300", 0, "1 0\n0 0\n"},
        {{"-s", "1000", "-d", "300"}, 300, "700", 0, "1 0\n0 0\n"},
        {{"-s", "1000", "-d", "300"}, 300, "701", 20, ""},
    };
    for (const Case& c : cases) {
        const uint16_t d = c.distance;
        // MOV 3, d; MOV 2, -d-1; JMP 0; DAT #0: bombs the cells d and -d, then stays.
        const std::string bomber = object(0, {{kMov, kDirect, 3, d},
                                              {kMov, kDirect, 2, static_cast<uint16_t>(-d - 1)},
                                              {kJmp, kDirectA, 0, 0},
                                              kDatZero});
        std::vector<std::string> args = c.sizes;
        for (const char* a : {"-k", "-c", "100", "-F", c.position, "bomber", "stay"}) args.push_back(a);
        RunResult r = brantm_with({{"bomber.mrs", bomber}, {"stay.mrs", kStay}}, args);
        EXPECT_EQ(r.status, c.status) << "-d " << d << " -F " << c.position;
        EXPECT_EQ(r.out, c.out) << "-d " << d << " -F " << c.position;
    }
}

// Of several names that differ from the argument in case only, an exact match is read, else the
// first in byte order; the table shows the name of the file read.
TEST(BrantmFiles, NamesDifferingInCaseOnly) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"pROG.MRS", kImp}, {"prog.MRs", kImp}, {"Prog.mrs", object(0, {kDatZero})}};
    struct Case {
        const char* arg;
        const char* row;  // the program's line of the table
    };
    const Case cases[] = {
        {"prog", "Prog             0          1          0          0\n"},
        {"PROG.mrs", "Prog             0          1          0          0\n"},
        {"pROG.MRS", "pROG             0          0          1          0\n"},
        {"prog.MRs", "prog             0          0          1          0\n"},
    };
    for (const Case& c : cases) {
        RunResult r = brantm_with(files, {c.arg});
        EXPECT_EQ(r.out, std::string("program       wins     losses       ties      score\n") + c.row) << c.arg;
        EXPECT_EQ(r.status, 0);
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

// Recording a round changes no result; the trace on standard output comes before them.
TEST_F(BrantmRun, ReplayAndTraceKeepTheResults) {
    const std::vector<std::string> battle = {"-r", "3", "-F", "4000", "dwarf", "imp"};
    RunResult plain = brantm_run(battle);
    std::vector<std::string> args = {"--replay", "out.html", "--round", "2", "--trace=t.txt"};
    args.insert(args.end(), battle.begin(), battle.end());
    RunResult r = brantm_run(args);
    EXPECT_EQ(r.out, plain.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    std::map<std::string, std::string> files = files_in(dir.path());
    EXPECT_EQ(files.size(), 4u) << "the two objects, the page and the trace, and no file left over";
    const std::string page = files["out.html"], trace = files["t.txt"];
    EXPECT_EQ(page.compare(0, 15, "<!DOCTYPE html>"), 0);
    EXPECT_EQ(page.find("@REPLAY_DATA@"), std::string::npos);
    // Round 2: the second program moves first.
    EXPECT_EQ(trace.compare(0, 23, "round 2 8000 80000 2 1\n"), 0) << trace.substr(0, 40);
    EXPECT_EQ(trace.substr(trace.rfind("end ")), "end 160000 80000 2\n");

    args = {"--trace", "-", "--round", "2"};
    args.insert(args.end(), battle.begin(), battle.end());
    r = brantm_run(args);
    EXPECT_EQ(r.out, trace + plain.out);
    EXPECT_EQ(r.status, 0);
}

// A page or trace that cannot be written is found before the battle; a run that fails leaves
// the file it would have replaced as it was, and the path is taken as given, case and all.
TEST_F(BrantmRun, ReplayOutputs) {
    ::mkdir(dir.file("folder").c_str(), 0755);
    write_file(dir.file("OLD.html"), "old");
    const Failure failures[] = {
        {{"--replay", "none/x.html", "imp"}, "brantm: none/x.html: cannot be written: No such file or directory\n"},
        {{"--replay", "folder", "imp"}, "brantm: folder: cannot be written: Is a directory\n"},
        {{"--trace", "t", "--replay", "./t", "imp"}, "brantm: t: cannot be written: the same file as ./t\n"},
        {{"--round", "2", "-r", "2", "imp"},
         std::string("brantm: --round names the round of --replay or --trace, and neither is given\n") + kUsage},
        {{"--round", "3", "-r", "2", "--trace", "-", "imp"},
         std::string("brantm: --round 3: the round must be from 1 to the rounds (-r 2)\n") + kUsage},
        {{"--round", "0", "--trace", "-", "imp"},
         std::string("brantm: --round 0: the round must be a number from 1 to the rounds (-r)\n") + kUsage},
        {{"-c", "2000001", "--trace", "-", "imp", "dwarf"},
         std::string("brantm: -c 2000001: a round of 2 programs is too long to record: at most 4000000 steps "
                     "(programs times cycles)\n") + kUsage},
        {{"imp", "--replay"}, std::string("brantm: --replay: the value is missing\n") + kUsage},
        {{"--replays", "x", "imp"}, std::string("brantm: unknown option --replays\n") + kUsage},
    };
    for (const Failure& f : failures) {
        RunResult r = brantm_run(f.args);
        EXPECT_EQ(r.err, f.err) << f.args[1];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 20);
        EXPECT_EQ(files_in(dir.path()).size(), 3u) << "nothing written by " << f.args[1];
    }

    // A page cut short by the file size limit: the old file stays, no new file is left.
    RunOptions small;
    small.file_size_limit = 4096;
    RunResult r = run(brantm(), {"--replay", "OLD.html", "-F", "4000", "dwarf", "imp"}, dir.path(), small);
    EXPECT_EQ(r.err, "brantm: OLD.html: cannot be written: File too large\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 20);
    EXPECT_EQ(read_file(dir.file("OLD.html")), "old");
    EXPECT_EQ(files_in(dir.path()).size(), 3u);

    // old.html is another file than OLD.html.
    r = brantm_run({"--replay", "old.html", "-c", "10", "imp"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir.file("OLD.html")), "old");
    EXPECT_NE(read_file(dir.file("old.html")).find("brantReplay"), std::string::npos);
}

TEST_F(BrantmRun, LostOutputFails) {
    struct stat st;
    if (::stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full";
    RunResult r = run(brantm(), {"-k", "imp"}, dir.path(), "/dev/full");
    EXPECT_EQ(r.err, "brantm: error writing output\n");
    EXPECT_EQ(r.status, 20);
}

}  // namespace
