// End-to-end tests of brantm: command line, file lookup, results, messages and exit statuses.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>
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
