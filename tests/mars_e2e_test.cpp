// End-to-end tests of brantm: command line, file lookup, results, messages and exit statuses.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "brant_version.h"
#include "mars/front/options.h"
#include "testutil.h"

namespace mars_e2e_test {

using namespace testutil;

namespace {

// Start 1: DAT #0, #0; ADD #4, -1; MOV -2, @-2; JMP -2.
const std::string kDwarf = bytes({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x04, 0x00, 0xFF, 0xFF,
                                  0x01, 0x12, 0xFE, 0xFF, 0xFE, 0xFF, 0x04, 0x10, 0xFE, 0xFF, 0x00, 0x00});
// MOV 0, 1.
const std::string kImp = bytes({0x00, 0x00, 0x01, 0x11, 0x00, 0x00, 0x01, 0x00});

// What follows a message about the options on standard error.
const char kUsageHint[] = "Usage: brantm [options] FILE...  (brantm --help lists the options)\n";

// A command line that BRANTM refuses, and the message it gives.
struct Failure {
    std::vector<std::string> args;
    std::string err;
};

class BrantmRun : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(dir.file("DWARF.MRS"), kDwarf);
        write_file(dir.file("imp.mrs"), kImp);
    }
    RunResult brantm_run(const std::vector<std::string>& args) { return run(brantm(), args, dir.path()); }
    // Runs a refused command line: its message alone on standard error, nothing on standard
    // output, status 20.
    void expect_refused(const Failure& f) {
        RunResult r = brantm_run(f.args);
        EXPECT_EQ(r.err, f.err) << f.args.back();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 20);
    }
    TempDir dir;
};

struct Battle {
    std::vector<std::string> args;
    const char* out;
};

// The arguments with `first` before them.
std::vector<std::string> with_first(const std::string& first, std::vector<std::string> args) {
    args.insert(args.begin(), first);
    return args;
}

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

TEST_F(BrantmRun, BadFilesAndOptionsFailWithOneMessage) {
    write_file(dir.file("odd.mrs"), kImp.substr(0, 7));
    write_file(dir.file("cut.mrs"), kImp.substr(0, 6));
    write_file(dir.file("empty.mrs"), "");
    write_file(dir.file("long.mrs"), kDwarf);
    write_file(dir.file("long.v2.mrs"), kDwarf);
    write_file(dir.file("start.mrs"), bytes({4, 0}) + kDwarf.substr(2));
    ::mkdir(dir.file("folder.mrs").c_str(), 0755);
    const Failure failures[] = {
        {{"imp", "none"}, "brantm: none: cannot be opened, nor none.mrs, nor none.rdc: No such file or directory\n"},
        // A name with an extension is tried as given only; a point in a directory is no extension.
        {{"imp", "sub/none.rdc"}, "brantm: sub/none.rdc: cannot be opened: No such file or directory\n"},
        {{"none.mrs"}, "brantm: none.mrs: cannot be opened: No such file or directory\n"},
        {{"imp", "long.v2"}, "brantm: long.v2: cannot be opened: No such file or directory\n"},
        {{"a.b/none"}, "brantm: a.b/none: cannot be opened, nor a.b/none.mrs, nor a.b/none.rdc: No such file or "
                       "directory\n"},
        {{"folder"}, "brantm: folder.mrs: cannot be opened: Is a directory\n"},
        {{"folder.mrs"}, "brantm: folder.mrs: cannot be opened: Is a directory\n"},
        {{"imp", "odd"}, "brantm: odd.mrs: cut short: an odd number of bytes (7)\n"},
        {{"cut", "imp"}, "brantm: cut.mrs: cut short: the last record has 2 of its 3 words\n"},
        {{"empty"}, "brantm: empty.mrs: empty file, no start word\n"},
        {{"-l", "3", "imp", "long"}, "brantm: long.mrs: 4 instructions, more than the maximum length 3 (-l)\n"},
        {{"start.MRS"}, "brantm: start.MRS: start 4 is outside its 4 instructions\n"},
        {{"-s", "70000", "imp"}, std::string("brantm: -s 70000: the core size must be from 2 to 65535\n") + kUsageHint},
        {{"-k"}, std::string("brantm: no object file given\n") + kUsageHint},
        {{"-8", "--rules", "86", "imp"},
         std::string("brantm: -8 asks for the '88 rules: it cannot go with --rules 86\n") + kUsageHint},
        {{"--rules", "86", "-8", "imp"},
         std::string("brantm: -8 asks for the '88 rules: it cannot go with --rules 86\n") + kUsageHint},
    };
    for (const Failure& f : failures) expect_refused(f);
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

// No argument is a command line refused: the short usage on standard error, status 20.
TEST_F(BrantmRun, UsageWithoutArguments) {
    RunResult r = brantm_run({});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kUsageHint);
    EXPECT_EQ(r.status, 20);
}

// --help anywhere on the line, a wrong one included, answers with status 0; --version too.
TEST_F(BrantmRun, HelpAndVersion) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"imp", "--help"}, {"-x", "--help", "none"}}) {
        RunResult help = brantm_run(args);
        EXPECT_EQ(help.out, brant::usage_text());
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(help.status, 0);
    }
    RunResult version = brantm_run({"--version"});
    EXPECT_EQ(version.out, "brantm " BRANT_VERSION "\n");
    EXPECT_EQ(version.status, 0);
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
    // The header, then round 2: the second program moves first.
    const std::string head = "trace 1 rules 88 tasks 8000 position 4000\nround 2 8000 80000 2 1\n";
    EXPECT_EQ(trace.compare(0, head.size(), head), 0) << trace.substr(0, 80);
    EXPECT_EQ(trace.substr(trace.rfind("end ")), "end 160000 80000 2\n");

    args = {"--trace", "-", "--round", "2"};
    args.insert(args.end(), battle.begin(), battle.end());
    r = brantm_run(args);
    EXPECT_EQ(r.out, trace + plain.out);
    EXPECT_EQ(r.status, 0);
}

// --round names a round by what happened in it: the first that a program lost or won, by the name
// the table shows or its file as given, in any case, or the first tie. Its page and trace are
// those of --round N for that round, the page saying why it was chosen; the results are those of
// the battle. No round of the kind: the results, the lines of --rounds, no page, and why. A name
// of no program is refused before any round; a word of no kind, as an option.
TEST_F(BrantmRun, RoundChosenByWhatHappened) {
    const std::vector<std::string> battle = {"-r", "20", "-g", "5", "dwarf", "imp.mrs"};
    auto with = [](std::vector<std::string> options, const std::vector<std::string>& after) {
        options.insert(options.end(), after.begin(), after.end());
        return options;
    };
    const RunResult plain = brantm_run(battle);
    const std::string with_lines = brantm_run(with({"--rounds", "-"}, battle)).out;
    const std::vector<std::string> lines = lines_of(with_lines);
    auto first_ending = [&](const std::string& survivors) {
        for (std::size_t i = 0; i < 20; ++i)
            if (lines[i].size() > survivors.size() &&
                lines[i].compare(lines[i].size() - survivors.size(), survivors.size(), survivors) == 0)
                return std::to_string(i + 1);
        return std::string();
    };
    const std::string imp_lost = first_ending(" survivors=0"), tie = first_ending(" survivors=0,1");
    ASSERT_FALSE(imp_lost.empty() || tie.empty()) << "the battle has a win and a tie";
    ASSERT_EQ(first_ending(" survivors=1"), "") << "the dwarf loses no round";
    const struct {
        const char* given;
        std::string round;
        const char* chosen;
    } chosen[] = {
        {"lost:IMP.MRS", imp_lost, "the first round that imp lost (--round lost:IMP.MRS)"},
        {"won:dwarf", imp_lost, "the first round that DWARF won (--round won:dwarf)"},
        {"Lost:Imp", imp_lost, "the first round that imp lost (--round Lost:Imp)"},
        {"tie", tie, "the first tie (--round tie)"},
    };
    for (const auto& c : chosen) {
        RunResult by_number = brantm_run(with({"--round", c.round, "--replay", "n.html", "--trace", "n.txt"}, battle));
        RunResult r = brantm_run(with({"-j", "3", "--round", c.given, "--replay", "e.html", "--trace", "e.txt"}, battle));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "") << c.given;
        EXPECT_EQ(r.out, plain.out) << c.given;
        std::map<std::string, std::string> files = files_in(dir.path());
        EXPECT_EQ(files.size(), 6u) << c.given;
        EXPECT_EQ(files["e.txt"], files["n.txt"]) << c.given;
        std::string page = files["e.html"];
        const std::string field = "\"chosen\":\"" + std::string(c.chosen) + "\"";
        ASSERT_NE(page.find(field), std::string::npos) << c.given;
        page.replace(page.find(field), field.size(), "\"chosen\":\"\"");
        EXPECT_EQ(page, files["n.html"]) << c.given;
        for (const char* name : {"e.html", "e.txt", "n.html", "n.txt"}) ::unlink(dir.file(name).c_str());
    }

    RunResult none = brantm_run(with({"--round", "lost:dwarf", "--replay", "e.html", "--rounds", "r.txt"}, battle));
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.err, "brantm: --round lost:dwarf: DWARF lost none of the 20 rounds: e.html not written\n");
    EXPECT_EQ(none.out, plain.out);
    std::map<std::string, std::string> files = files_in(dir.path());
    EXPECT_EQ(files.size(), 3u) << "the objects and the lines";
    EXPECT_EQ(files["r.txt"] + plain.out, with_lines);
    ::unlink(dir.file("r.txt").c_str());

    expect_refused(Failure{with({"--round", "won:nobody", "--replay", "e.html"}, battle),
                    "brantm: --round won:nobody: no program of the battle is named nobody (DWARF, imp; or give a file "
                    "as on the command line)\n"});
    expect_refused(Failure{with({"--round", "lost", "--replay", "e.html"}, battle),
                    "brantm: --round lost: the round is a number, lost:NAME or won:NAME (the first round that the "
                    "program NAME lost or won) or tie (the first tie)\n" + std::string(kUsageHint)});
    expect_refused(Failure{{"--round", "tie", "-r", "3", "imp"},
                    "brantm: --round names the round of --replay or --trace, and neither is given\n" +
                        std::string(kUsageHint)});
    EXPECT_EQ(files_in(dir.path()).size(), 2u);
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
         std::string("brantm: --round names the round of --replay or --trace, and neither is given\n") + kUsageHint},
        {{"--round", "3", "-r", "2", "--trace", "-", "imp"},
         std::string("brantm: --round 3: the round must be from 1 to the rounds (-r 2)\n") + kUsageHint},
        {{"--round", "0", "--trace", "-", "imp"},
         std::string("brantm: --round 0: the round must be from 1 to 2147483647\n") + kUsageHint},
        {{"-c", "2000001", "--trace", "-", "imp", "dwarf"},
         std::string("brantm: -c 2000001: a round of 2 programs is too long to record: at most 4000000 steps "
                     "(programs times cycles)\n") + kUsageHint},
        {{"imp", "--replay"}, std::string("brantm: --replay: the file name is missing\n") + kUsageHint},
        {{"--replays", "x", "imp"}, std::string("brantm: unknown option --replays\n") + kUsageHint},
    };
    for (const Failure& f : failures) {
        expect_refused(f);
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

// The trace's header names the seed a run drew, the one its results print, which runs the same
// battle again.
TEST_F(BrantmRun, TraceHeaderNamesTheDrawnSeed) {
    RunResult drawn = brantm_run({"--trace", "-", "-r", "2", "-c", "5", "dwarf", "imp"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    const std::string seed = drawn.out.substr(drawn.out.rfind("seed ") + 5, drawn.out.size() - drawn.out.rfind("seed ") - 6);
    EXPECT_EQ(drawn.out.substr(0, drawn.out.find('\n') + 1), "trace 1 rules 88 tasks 8000 seed " + seed + "\n");
    EXPECT_EQ(brantm_run({"--trace", "-", "-r", "2", "-c", "5", "-g", seed, "dwarf", "imp"}).out, drawn.out);
}

// A source's warnings, those of -w and those of the whole run, go to standard error after a line
// that names it, before any round; with errors they come among them, as branta -w prints them.
// -q silences them. Neither changes the results or the status.
TEST_F(BrantmRun, SourceWarningsUnlessQuiet) {
    write_file(dir.file("warned.rdc"), ";strategy: dat #0\nstart\tMOV 0, 1\n\tEND start\n");
    write_file(dir.file("plain.rdc"), "\tMOV 0, 1\n");
    write_file(dir.file("colons.rdc"), ";redcode\nstart:\tADD #4, 3 ; bomb: every fourth\n\tMOV 2, @2\n\tJMP -2\n\tEND 1\n");
    const std::vector<std::string> battle = {"-k", "-r", "20", "-F", "4000", "warned.rdc", "plain", "dwarf"};
    RunResult shown = brantm_run(battle);
    EXPECT_EQ(shown.err,
              "brantm: warned.rdc: assembled with 1 warning (-q for none):\n"
              "Warning in warned.rdc line 2 : \"dat #0\" is read as a line of its own: a colon ends a line, even in a "
              "comment, and cut line 1 of the file before it\n"
              "brantm: plain.rdc: assembled with 1 warning (-q for none):\n"
              "Warning: no start indicator, first instruction word assumed\n");
    EXPECT_EQ(shown.status, 0);
    RunResult quiet = brantm_run(with_first("-q", battle));
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, shown.out);
    EXPECT_EQ(quiet.status, 0);

    const std::string error = "Error 1 in colons.rdc line 4 : Invalid opcode\n";
    const std::string closing = "brantm: colons.rdc: 1 error in assembly: no battle\n";
    const Failure failures[] = {
        {{"colons", "imp"},
         error +
             "Warning in colons.rdc line 4 : \"every fourth\" is read as a line of its own: a colon ends a line, even "
             "in a comment, and cut line 2 of the file before it\n"
             "Warning in colons.rdc line 7 : the operand \"1\" of END is ignored: the program starts at 0, not 1; a "
             "label named start sets it\n" +
             closing},
        {{"colons", "imp", "-q"}, error + closing},
    };
    for (const Failure& f : failures) expect_refused(f);
}

// An object older than the source of the same name beside it is told, naming both, whichever
// name found it; the battle runs the object all the same. -q silences it.
TEST_F(BrantmRun, StaleObjectIsTold) {
    write_file(dir.file("Scan.rdc"), "start\tJMP 0\n");
    write_file(dir.file("SCAN.MRS"), kImp);
    auto set_time = [&](const char* name, time_t seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, dir.file(name).c_str(), times, 0), 0) << name;
    };
    set_time("SCAN.MRS", 1700000000);
    set_time("Scan.rdc", 1700000060);
    const std::string as_imp = brantm_run({"-k", "-r", "20", "-F", "4000", "imp", "dwarf"}).out;
    const Battle stale[] = {
        {{"-k", "-r", "20", "-F", "4000", "scan", "dwarf"},
         "brantm: scan.mrs: older than its source scan.rdc, changed since it was assembled: the battle runs the "
         "object (branta scan.rdc makes it anew, or give scan.rdc)\n"},
        {{"-k", "-r", "20", "-F", "4000", "SCAN.MRS", "dwarf"},
         "brantm: SCAN.MRS: older than its source SCAN.rdc, changed since it was assembled: the battle runs the "
         "object (branta SCAN.rdc makes it anew, or give SCAN.rdc)\n"},
        {{"-q", "-k", "-r", "20", "-F", "4000", "scan", "dwarf"}, ""},
    };
    for (const Battle& b : stale) {
        RunResult r = brantm_run(b.args);
        EXPECT_EQ(r.err, b.out) << b.args[4];
        EXPECT_EQ(r.out, as_imp);
        EXPECT_EQ(r.status, 0);
    }
    // Assembled since, or at the same second: nothing to tell.
    for (time_t object : {1700000060, 1700000120}) {
        set_time("SCAN.MRS", object);
        RunResult r = brantm_run({"-k", "-r", "20", "-F", "4000", "scan", "dwarf"});
        EXPECT_EQ(r.err, "") << object;
        EXPECT_EQ(r.out, as_imp);
    }
}

// An object that BRANTA wrote from a source with errors battles as it stands, but is told, with the
// source's error count, whichever name found it; -q silences it. An object whose source assembles,
// or has none beside it, is not.
TEST_F(BrantmRun, ObjectOfASourceWithErrorsIsTold) {
    write_file(dir.file("buggy.rdc"), "start\tMOV 0, 1\n\tJMP\n\tFOO 1\n\tDAT #1, #2, #3\n\tMOV\n");
    RunResult assembled = run(branta(), {"buggy"}, dir.path());
    ASSERT_EQ(assembled.status, 10) << assembled.out;
    const std::map<std::string, std::string> objects = files_in(dir.path());
    ASSERT_EQ(objects.count("BUGGY.MRS"), 1u) << "branta writes its object beside the errors";
    ASSERT_NE(assembled.out.find(": 4 errors"), std::string::npos) << assembled.out;
    const std::string as_buggy = brantm_run({"-k", "-r", "20", "-F", "4000", "-q", "buggy", "dwarf"}).out;
    const Battle told[] = {
        {{"-k", "-r", "20", "-F", "4000", "buggy", "dwarf"}, "brantm: buggy.mrs: its source buggy.rdc has 4 errors\n"},
        {{"-k", "-r", "20", "-F", "4000", "BUGGY.MRS", "dwarf"}, "brantm: BUGGY.MRS: its source BUGGY.rdc has 4 errors\n"},
        {{"-q", "-k", "-r", "20", "-F", "4000", "buggy", "dwarf"}, ""},
        {{"-k", "-r", "20", "-F", "4000", "imp", "dwarf"}, ""},
    };
    for (const Battle& b : told) {
        RunResult r = brantm_run(b.args);
        EXPECT_EQ(r.err, b.out) << b.args[4];
        EXPECT_EQ(r.status, 0) << b.args[4];
        if (b.args[4] != "imp") {
            EXPECT_EQ(r.out, as_buggy);
        }
    }
    // Mended, the source assembles: nothing to tell of the old object but that it is older.
    write_file(dir.file("buggy.rdc"), "start\tMOV 0, 1\n");
    RunResult r = brantm_run({"-k", "-r", "20", "-F", "4000", "buggy", "dwarf"});
    EXPECT_EQ(r.err.find(": its source "), std::string::npos) << r.err;
    EXPECT_EQ(files_in(dir.path()).size(), objects.size()) << "brantm writes nothing beside them";
}

// Results that go nowhere are lost: a full device, or a standard output closed at the start.
TEST_F(BrantmRun, LostOutputFails) {
    RunOptions closed;
    closed.closed = {1};
    RunResult r = run(brantm(), {"-k", "imp"}, dir.path(), closed);
    EXPECT_EQ(r.err, "brantm: error writing output\n");
    EXPECT_EQ(r.status, 20);
    struct stat st;
    if (::stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full";
    r = run(brantm(), {"-k", "imp"}, dir.path(), "/dev/full");
    EXPECT_EQ(r.err, "brantm: error writing output\n");
    EXPECT_EQ(r.status, 20);
}

// A Redcode source runs as the object branta makes of it, and nothing is written beside it.
TEST_F(BrantmRun, SourcesRunAsTheirObjects) {
    const std::string bomber = read_file(source_dir() + "/examples/bomber.rdc");
    write_file(dir.file("Bomber.RDC"), bomber);
    auto before = files_in(dir.path());
    RunResult from_source = brantm_run({"-k", "-r", "20", "-F", "4000", "bomber.rdc", "imp"});
    EXPECT_EQ(from_source.err, "");
    EXPECT_EQ(from_source.status, 0);
    EXPECT_EQ(files_in(dir.path()), before);
    // Without .mrs beside it, "bomber" finds the source; once branta has written BOMBER.MRS, the
    // object comes first. Both give the same rounds; the summary names the file that was read.
    RunResult found = brantm_run({"-r", "20", "-F", "4000", "bomber", "imp"});
    EXPECT_EQ(found.status, 0);
    TempDir other;
    write_file(other.file("bomber.rdc"), bomber);
    ASSERT_EQ(run(branta(), {"bomber"}, other.path()).status, 0);
    write_file(dir.file("BOMBER.MRS"), read_file(other.file("BOMBER.MRS")));
    RunResult from_object = brantm_run({"-k", "-r", "20", "-F", "4000", "bomber", "imp"});
    EXPECT_EQ(from_object.out, from_source.out);
    EXPECT_NE(found.out.find("\nBomber "), std::string::npos) << found.out;
    RunResult named = brantm_run({"-r", "20", "-F", "4000", "bomber", "imp"});
    EXPECT_NE(named.out.find("\nBOMBER "), std::string::npos) << named.out;
}

// A source with errors: its reports and one closing line on standard error, status 20, no round;
// a text that is not named as a source is pointed to the assembler.
TEST_F(BrantmRun, SourcesWithErrorsAndTextObjects) {
    write_file(dir.file("bad.rdc"), "start\tMOV 0, 1\n\tJMP\n");
    write_file(dir.file("far.rdc"), "\tMOV 0, 1\nstart\tEND\n");
    // Text under any name but .rdc is the hills' dialect, whose MOV needs its comma.
    write_file(dir.file("notes.txt"), ";assert 1\nstart\tMOV 0 1\n");
    const Failure failures[] = {
        {{"imp", "bad"},
         "Error 8 in bad.rdc line 2 : Too few operands\n"
         "brantm: bad.rdc: 1 error in assembly: no battle\n"},
        {{"far.rdc"}, "brantm: far.rdc: start 1 is outside its 1 instructions\n"},
        {{"notes.txt"},
         "brantm: notes.txt: line 2: MOV needs two operands\n"
         "brantm: notes.txt: 1 error in assembly: no battle; the file assembles as a source of BRANTA's dialect: "
         "give it a name ending in .rdc\n"},
    };
    for (const Failure& f : failures) expect_refused(f);
}

// The arguments with the files after them.
std::vector<std::string> with_files(std::vector<std::string> args, const std::vector<std::string>& files) {
    args.insert(args.end(), files.begin(), files.end());
    return args;
}

// A text is assembled for the battle: WARRIORS is the number of programs, so a program that
// asserts it runs alone and is refused in a pair, before any round; CORESIZE is -s.
TEST_F(BrantmRun, TextsAssembledForTheBattlesSettings) {
    write_file(dir.file("alone.red"), ";name Alone\n;assert WARRIORS == 1 && CORESIZE == 4000\nmov 0, 1\n");
    RunResult alone = brantm_run({"-r", "2", "-s", "4000", "alone.red"});
    EXPECT_EQ(alone.err, "");
    EXPECT_EQ(alone.status, 0);
    expect_refused({{"-s", "4000", "alone.red", "imp"},
                    "brantm: alone.red: line 2: the assertion \"2 ==1&&4000 ==4000\" is false for these settings\n"
                    "brantm: alone.red: 1 error in assembly: no battle\n"});
    expect_refused({{"alone.red"},
                    "brantm: alone.red: line 2: the assertion \"1 ==1&&8000 ==4000\" is false for these settings\n"
                    "brantm: alone.red: 1 error in assembly: no battle\n"});
}

// A load file (.red, in any case) is a program of the hills' dialect and runs as the object it was
// written from, under either rules; what those rules cannot run is refused with its line before
// any round, and a name without an extension is not tried as one. brantd -l's ;assert 1 keeps
// its warning away.
TEST_F(BrantmRun, LoadFilesRunAsTheirObjects) {
    ASSERT_EQ(run(brantd(), {"DWARF.MRS", "/l"}, dir.path(), dir.file("dwarf.red")).status, 0);
    write_file(dir.file("IMP.RED"), ";assert 1\nMOV.I $0, $1\n");
    write_file(dir.file("only.red"), ";assert 1\nMOV.I $0, $1\n");
    write_file(dir.file("slt.red"), ";redcode\n;assert 1\nMOV.I $0, $1\nSLT.B #1, $2\nEND\n");
    write_file(dir.file("mul.red"), ";assert 1\nMUL.AB #2, }1\n");
    write_file(dir.file("moves.red"), ";assert 1\nMOV.F $0, $1\n");
    write_file(dir.file("bare.red"), "MOV.I $0, $1\n");
    write_file(dir.file("bomber.red"), ";assert 1\nbomb\tDAT #0\nstart\tMOV bomb, @bomb\n\tJMP start\n\tEND start\n");
    for (const char* rules : {"88", "86"}) {
        // -f draws its seed from the programs' checksum: the same for an object and its load file.
        for (const char* seed : {"-F", "-f"}) {
            std::vector<std::string> args = {"-k", "-r", "20", seed, "--rules", rules};
            if (std::string(seed) == "-F") args.insert(args.begin() + 4, "4000");
            RunResult object = brantm_run(with_files(args, {"dwarf", "imp"}));
            RunResult text = brantm_run(with_files(args, {"dwarf.red", "imp.red"}));
            EXPECT_EQ(text.err, "");
            EXPECT_EQ(text.status, 0);
            EXPECT_EQ(text.out, object.out) << rules << " " << seed;
        }
    }
    // A shard names its programs by their code: an object's and its load file's are the same.
    RunResult shard_object = brantm_run({"--round-robin", "--shard", "1/1", "-r", "4", "-g", "3", "dwarf", "imp"});
    RunResult shard_text = brantm_run({"--round-robin", "--shard", "1/1", "-r", "4", "-g", "3", "dwarf.red", "imp.red"});
    ASSERT_EQ(shard_text.status, 0) << shard_text.err;
    // From its programs on, the shard differs in the case of a name alone (IMP.RED against imp.mrs).
    auto programs_of = [](std::string out) {
        out = out.substr(out.find("\nprogram"));
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    EXPECT_EQ(programs_of(shard_text.out), programs_of(shard_object.out));
    // Under the '88 rules MOV.F runs as written; under the '86 rules it stands for no record.
    EXPECT_EQ(brantm_run({"-r", "2", "moves.red"}).status, 0);
    // A source of the hills' dialect under such a name runs as it is.
    RunResult bomber = brantm_run({"-r", "2", "bomber.red"});
    EXPECT_EQ(bomber.err, "");
    EXPECT_EQ(bomber.status, 0);
    // A text without ;assert is warned of, unless -q.
    RunResult bare = brantm_run({"-r", "2", "bare.red"});
    EXPECT_EQ(bare.err,
              "brantm: bare.red: assembled with 1 warning (-q for none):\n"
              "brantm: bare.red: warning: no ;assert: the program does not say which settings it is for\n");
    EXPECT_EQ(bare.status, 0);
    EXPECT_EQ(brantm_run({"-q", "-r", "2", "bare.red"}).err, "");
    const Failure failures[] = {
        {{"--rules", "86", "imp", "slt.red"},
         "brantm: slt.red: line 4: SLT.B #1, $2: needs the '94 rules: the '86 rules run only the opcodes DAT to SPL "
         "(not SLT)\n"},
        {{"--rules", "88", "imp", "mul.red"},
         "brantm: mul.red: line 2: MUL.AB #2, }1: needs the '94 rules: the '88 rules run only the opcodes DAT to SLT "
         "and the modes # $ @ <\n"},
        {{"--rules", "86", "moves.red", "imp"},
         "brantm: moves.red: line 2: MOV.F $0, $1: under the '86 rules, which run records as they stand, this "
         "instruction's modifier is .I\n"},
        {{"-l", "3", "-d", "3", "dwarf.red"},
         "brantm: dwarf.red: the program has 4 instructions, 1 more than MAXLENGTH (3)\n"
         "brantm: dwarf.red: 1 error in assembly: no battle\n"},
        {{"only"}, "brantm: only: cannot be opened, nor only.mrs, nor only.rdc: No such file or directory\n"},
    };
    for (const Failure& f : failures) expect_refused(f);
    // SLT is an '88 instruction: the '88 rules run it, as the '94 rules do.
    for (const char* rules : {"88", "94"}) EXPECT_EQ(brantm_run({"-q", "--rules", rules, "imp", "slt.red"}).status, 0) << rules;
}

}  // namespace

namespace {

// Six programs for round robins: the dwarf and imp above, a dwarf of step 7, a program that jumps
// in place, one that splits in place and one that dies at once.
// MOV.I $0, $0 and JMP $-1: a loop that never dies, and whose round is not settled before its
// cycle limit (it runs a cell that can change a code), so that it runs every cycle.
const std::string kBusySitter = bytes({0, 0, 1, 0x11, 0, 0, 0, 0, 4, 0x10, 0xFF, 0xFF, 0, 0});

class RoundRobinRun : public BrantmRun {
protected:
    void SetUp() override {
        BrantmRun::SetUp();
        std::string dwarf7 = kDwarf;
        dwarf7[10] = 7;
        write_file(dir.file("dwarf7.mrs"), dwarf7);
        write_file(dir.file("sitter.mrs"), bytes({0, 0, 4, 0x10, 0, 0, 0, 0}));
        write_file(dir.file("spawner.mrs"), bytes({0, 0, 9, 0x11, 0, 0, 0, 0}));
        write_file(dir.file("dies.mrs"), bytes({0, 0, 0, 0, 0, 0, 0, 0}));
    }
    const std::vector<std::string> six = {"dwarf", "imp", "dwarf7", "sitter", "spawner", "dies"};
    std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& files) {
        args.insert(args.end(), files.begin(), files.end());
        return args;
    }
};

// The table ranks by total score, equal scores in the order given; each pair's results are those
// of that pair alone, with the same seed option; -k gives each pair's two lines in order.
TEST_F(RoundRobinRun, RanksThePairsAsEachRunsAlone) {
    // Two programs that die at once win against each other in turn, as each moves first.
    write_file(dir.file("dies2.mrs"), read_file(dir.file("dies.mrs")));
    RunResult r = brantm_run({"--round-robin", "-r", "40", "-g", "1234", "dies2", "sitter", "dies"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "rank program       wins     losses       ties      score  per round\n"
              "   1 sitter          80          0          0        240       3.00\n"
              "   2 dies2           20         60          0         60       0.75\n"
              "   3 dies            20         60          0         60       0.75\n"
              "seed 1234\n");
    for (const char* seed : {"-g", "-f", "-F"}) {
        std::vector<std::string> opts = {"-k", "-r", "25", seed};
        if (std::string(seed) == "-g") opts.push_back("99");
        if (std::string(seed) == "-F") opts.push_back("2500");
        std::string alone;
        for (std::size_t i = 0; i < six.size(); ++i)
            for (std::size_t j = i + 1; j < six.size(); ++j) alone += brantm_run(with(opts, {six[i], six[j]})).out;
        std::vector<std::string> rr = opts;
        rr.insert(rr.begin(), "--round-robin");
        RunResult all = brantm_run(with(rr, six));
        EXPECT_EQ(all.out, alone) << seed;
        rr.insert(rr.begin(), "-j3");
        EXPECT_EQ(brantm_run(with(rr, six)).out, alone) << seed << " on 3 threads";
    }
}

// The '86 rules hold in every way of running rounds: a round robin gives each pair's results
// alone under them, on any number of threads, and a trace shows their cells without modifiers.
TEST_F(RoundRobinRun, RulesOf86InEveryWayOfRunning) {
    const std::vector<std::string> opts = {"-k", "-r", "25", "-g", "99"};
    auto alone = [&](const std::vector<std::string>& rules) {
        std::string out;
        for (std::size_t i = 0; i < six.size(); ++i)
            for (std::size_t j = i + 1; j < six.size(); ++j) {
                std::vector<std::string> args = rules;
                args.insert(args.end(), opts.begin(), opts.end());
                out += brantm_run(with(args, {six[i], six[j]})).out;
            }
        return out;
    };
    const std::string alone86 = alone({"--rules", "86"});
    EXPECT_NE(alone86, alone({})) << "the rules decide none of these pairs";
    for (const char* threads : {"-j1", "-j3"}) {
        std::vector<std::string> rr = {"--round-robin", "--rules", "86", threads};
        rr.insert(rr.end(), opts.begin(), opts.end());
        EXPECT_EQ(brantm_run(with(rr, six)).out, alone86) << threads;
    }
    RunResult trace = brantm_run({"--rules", "86", "--trace", "-", "-c", "3", "-F", "4000", "dwarf", "imp"});
    EXPECT_EQ(trace.status, 0) << trace.err;
    EXPECT_EQ(trace.out.rfind("trace 1 rules 86 tasks 64 position 4000\nround 1 8000 3 2 0\n", 0), 0u) << trace.out;
    EXPECT_NE(trace.out.find(" MOV $0, $1\n"), std::string::npos) << trace.out;
    EXPECT_EQ(trace.out.find("MOV."), std::string::npos) << trace.out;
}

// Without a seed option one is drawn and printed; with -g it gives the same table again.
TEST_F(RoundRobinRun, DrawnSeedIsPrintedAndRepeats) {
    RunResult drawn = brantm_run(with({"--round-robin", "-r", "5"}, six));
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    std::string seed = drawn.out.substr(drawn.out.rfind("seed ") + 5);
    seed.pop_back();
    EXPECT_EQ(brantm_run(with({"--round-robin", "-r", "5", "-g", seed}, six)).out, drawn.out);
    // The seed comes from the system's random source, not the clock: a run started in the same
    // second draws another (the same one once in 2^31 runs).
    RunResult again = brantm_run(with({"--round-robin", "-r", "5"}, six));
    EXPECT_NE(again.out.substr(again.out.rfind("seed ")), drawn.out.substr(drawn.out.rfind("seed ")));
}

// The default rules, '94, give these programs' results under the '88 rules, and their shards name
// no rules: a shard written when the '88 rules were the default (its battle line without --rules,
// made here from one of --rules 88) merges with today's into the same table.
TEST_F(RoundRobinRun, ShardsOfTheEarlierDefaultMergeWithTodays) {
    const std::vector<std::string> rr = {"--round-robin", "-r", "20", "-g", "77"};
    const std::string whole = brantm_run(with(rr, six)).out;
    EXPECT_EQ(brantm_run(with(with(rr, {"--rules", "88"}), six)).out, whole);
    EXPECT_EQ(brantm_run(with(with(rr, {"--rules", "94"}), six)).out, whole);
    const std::string today = brantm_run(with(with(rr, {"--shard", "1/2"}), six)).out;
    std::string earlier = brantm_run(with(with(rr, {"--rules", "88", "--shard", "2/2"}), six)).out;
    EXPECT_EQ(today.find("--rules"), std::string::npos);
    const std::size_t named = earlier.find(" --rules 88\n");
    ASSERT_NE(named, std::string::npos);
    earlier.erase(named, std::string(" --rules 88").size());
    write_file(dir.file("today"), today);
    write_file(dir.file("earlier"), earlier);
    RunResult merged = brantm_run({"--merge", "today", "earlier"});
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.out, whole);
}

// Shards run with one seed merge into the table of one run, in any order of the files; merging
// refuses shards of other battles and pairs missing or given twice.
TEST_F(RoundRobinRun, ShardsMergeIntoTheTableOfOneRun) {
    const std::vector<std::string> rr = {"--round-robin", "-r", "20", "-g", "77"};
    const std::string whole = brantm_run(with(rr, six)).out;
    const std::string whole_k = brantm_run(with({"-k", "--round-robin", "-r", "20", "-g", "77"}, six)).out;
    for (const char* k : {"1", "2", "3"}) {
        RunResult s = brantm_run(with({"--round-robin", "-r", "20", "-g", "77", "--shard", std::string(k) + "/3"}, six));
        ASSERT_EQ(s.status, 0) << s.err;
        write_file(dir.file(std::string("s") + k), s.out);
    }
    RunResult merged = brantm_run({"--merge", "s3", "s1", "s2"});
    EXPECT_EQ(merged.out, whole);
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(brantm_run({"--merge", "-k", "s1", "s2", "s3"}).out, whole_k);

    // The same programs under other names are the same battle.
    write_file(dir.file("renamed.mrs"), read_file(dir.file("dies.mrs")));
    std::vector<std::string> renamed = six;
    renamed.back() = "renamed";
    write_file(dir.file("r3"), brantm_run(with({"--round-robin", "-r", "20", "-g", "77", "--shard", "3/3"}, renamed)).out);
    EXPECT_EQ(brantm_run({"--merge", "s1", "s2", "r3"}).out, whole);

    auto shard3 = [&](std::vector<std::string> opts, const std::vector<std::string>& files, const char* name) {
        opts.insert(opts.end(), {"--round-robin", "--shard", "3/3"});
        write_file(dir.file(name), brantm_run(with(opts, files)).out);
    };
    shard3({"-r", "21", "-g", "77"}, six, "rounds");
    shard3({"-r", "20", "-g", "78"}, six, "seed");
    shard3({"-r", "20", "-g", "77", "-c", "1000"}, six, "cycles");
    std::vector<std::string> other = six;
    other.back() = "imp";
    shard3({"-r", "20", "-g", "77"}, other, "programs");
    // Two halves of one round robin, under other rules: without the rules in the battle line they
    // would merge into one table.
    const std::vector<std::string> p64 = {"-r", "20", "-g", "77", "-p", "64", "--round-robin"};
    write_file(dir.file("rules88"), brantm_run(with(with(p64, {"--shard", "1/2"}), six)).out);
    write_file(dir.file("rules86"), brantm_run(with(with(p64, {"--rules", "86", "--shard", "2/2"}), six)).out);
    // The dwarf with its start at its first cell, a DAT: the same cells, another program.
    std::string dwarf_at_0 = kDwarf;
    dwarf_at_0[0] = 0;
    write_file(dir.file("dwarf0.mrs"), dwarf_at_0);
    std::vector<std::string> restarted = six;
    restarted.front() = "dwarf0";
    shard3({"-r", "20", "-g", "77"}, restarted, "start");
    const std::string s3 = read_file(dir.file("s3"));
    write_file(dir.file("cut"), s3.substr(0, s3.rfind("end")));
    // One pair line gone while the "end N" line stays.
    const std::size_t pair_at = s3.find("\npair ") + 1;
    write_file(dir.file("cutpair"), s3.substr(0, pair_at) + s3.substr(s3.find('\n', pair_at) + 1));
    // Cut within a pair line; a pair line that counts a round too many; the shard of an earlier
    // brantm, without the line that names it, and of another version; a run stopped before its end.
    const std::size_t pair_line = s3.find("\npair ") + 1, pair_end = s3.find('\n', pair_line);
    write_file(dir.file("cutline"), s3.substr(0, pair_line + 9));
    std::vector<std::string> fields;
    for (std::size_t at = pair_line, blank; at < pair_end; at = blank + 1) {
        blank = std::min(s3.find(' ', at), pair_end);
        fields.push_back(s3.substr(at, blank - at));
    }
    fields[3] = std::to_string(std::stoi(fields[3]) + 1);
    std::string counted;
    for (const std::string& f : fields) counted += (counted.empty() ? "" : " ") + f;
    write_file(dir.file("counts"), s3.substr(0, pair_line) + counted + s3.substr(pair_end));
    // Each side's counts add up to the rounds, but one round moves from the first program's
    // losses or ties to its wins (or from its wins to its losses): the sides no longer agree.
    fields[3] = std::to_string(std::stoi(fields[3]) - 1);  // the count as it was
    auto move_one = [](std::string& from, std::string& to) {
        from = std::to_string(std::stoi(from) - 1);
        to = std::to_string(std::stoi(to) + 1);
    };
    if (fields[3] != "0") move_one(fields[3], fields[4]);
    else move_one(fields[4] != "0" ? fields[4] : fields[5], fields[3]);
    std::string crossed;
    for (const std::string& f : fields) crossed += (crossed.empty() ? "" : " ") + f;
    write_file(dir.file("crossed"), s3.substr(0, pair_line) + crossed + s3.substr(pair_end));
    const std::size_t writer = s3.find('\n') + 1, battle = s3.find('\n', writer) + 1;
    ASSERT_EQ(s3.substr(writer, battle - writer), "brantm " BRANT_VERSION "\n");
    write_file(dir.file("earlier"), s3.substr(0, writer) + s3.substr(battle));
    write_file(dir.file("version"), s3.substr(0, writer) + "brantm 0.9\n" + s3.substr(battle));
    const std::size_t last_pair = s3.rfind("\npair ") + 1;
    ASSERT_EQ(s3.substr(s3.rfind("end ")), "end 5\n");
    write_file(dir.file("stopped"), s3.substr(0, last_pair) + "stopped 4 of 5\n");
    const Failure failures[] = {
        {{"--merge", "s1", "s2", "cutline"}, "brantm: cutline: the shard is cut short\n"},
        {{"--merge", "s1", "s2", "counts"},
         "brantm: counts: a pair line whose counts do not add up to the 20 rounds: \"" + counted + "\"\n"},
        {{"--merge", "s1", "s2", "crossed"},
         "brantm: crossed: a pair line whose counts do not add up to the 20 rounds: \"" + crossed + "\"\n"},
        {{"--merge", "s1", "s2", "start"},
         "brantm: start: a shard of another battle: its programs differ from those of s1\n"},
        {{"--merge", "s1", "s2", "earlier"},
         "brantm: earlier: a shard of an earlier brantm, which does not say its version: run its share again with "
         "brantm " BRANT_VERSION "\n"},
        {{"--merge", "s1", "s2", "version"},
         "brantm: version: written by brantm 0.9, and s1 by brantm " BRANT_VERSION
         ": shards of different versions are not merged\n"},
        {{"--merge", "s1", "s2", "stopped"},
         "brantm: stopped: the run of this shard was stopped after 4 of its 5 pairs: run it again\n"},
        {{"--merge", "s1", "s2"}, "brantm: the pair DWARF against sitter is in none of the shards\n"},
        {{"--merge", "s1", "s2", "s3", "s2"}, "brantm: s2: the pair DWARF against dwarf7 is also in s2\n"},
        {{"--merge", "s1", "s2", "rounds"},
         "brantm: rounds: a shard of another battle: \"battle -r 21 -s 8000 -c 80000 -p 8000 -l 100 -d 100 -g 77\", "
         "not \"battle -r 20 -s 8000 -c 80000 -p 8000 -l 100 -d 100 -g 77\"\n"},
        {{"--merge", "s1", "s2", "seed"},
         "brantm: seed: a shard of another battle: \"battle -r 20 -s 8000 -c 80000 -p 8000 -l 100 -d 100 -g 78\", "
         "not \"battle -r 20 -s 8000 -c 80000 -p 8000 -l 100 -d 100 -g 77\"\n"},
        {{"--merge", "s1", "s2", "cycles"},
         "brantm: cycles: a shard of another battle: \"battle -r 20 -s 8000 -c 1000 -p 8000 -l 100 -d 100 -g 77\", "
         "not \"battle -r 20 -s 8000 -c 80000 -p 8000 -l 100 -d 100 -g 77\"\n"},
        {{"--merge", "s1", "s2", "programs"},
         "brantm: programs: a shard of another battle: its programs differ from those of s1\n"},
        {{"--merge", "s1", "s2", "cut"}, "brantm: cut: the shard is cut short\n"},
        {{"--merge", "s1", "s2", "cutpair"}, "brantm: cutpair: the shard is cut short\n"},
        {{"--merge", "rules88", "rules86"},
         "brantm: rules86: a shard of another battle: \"battle -r 20 -s 8000 -c 80000 -p 64 -l 100 -d 100 -g 77 "
         "--rules 86\", not \"battle -r 20 -s 8000 -c 80000 -p 64 -l 100 -d 100 -g 77\"\n"},
        {{"--merge", "s1", "imp.mrs"}, "brantm: imp.mrs: not a shard of a round robin\n"},
    };
    for (const Failure& f : failures) expect_refused(f);
}

// A six-program round robin run as three shards by GNU parallel merges into the table of one run.
TEST_F(RoundRobinRun, ShardsThroughGnuParallel) {
    if (*PARALLEL_SKIP) GTEST_SKIP() << PARALLEL_SKIP;
    const std::string parallel = PARALLEL_EXE;
    std::string command = "'" + brantm() + "' --round-robin -r 30 -g 5 --shard {}/3";
    for (const std::string& p : six) command += " " + p;
    command += " > shard{}.txt";
    RunResult p = run(parallel, {"--will-cite", "--halt", "now,fail=1", command, ":::", "1", "2", "3"}, dir.path());
    ASSERT_EQ(p.status, 0) << p.err;
    RunResult merged = brantm_run({"--merge", "shard1.txt", "shard2.txt", "shard3.txt"});
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.out, brantm_run(with({"--round-robin", "-r", "30", "-g", "5"}, six)).out);
}

// Options that make no sense together are refused with one message.
TEST_F(RoundRobinRun, RefusedCombinations) {
    const Failure failures[] = {
        {{"--shard", "1/2", "imp", "dwarf"}, "brantm: --shard shares out the pairs of a round robin: give --round-robin\n"},
        {{"--round-robin", "--shard", "3/2", "imp", "dwarf"},
         "brantm: --shard 3/2: K/N must name the K-th of N shares, 1 <= K <= N <= 1000000\n"},
        {{"--round-robin", "imp"}, "brantm: --round-robin needs at least two object files\n"},
        {{"--merge", "-r", "5", "s1"},
         "brantm: --merge takes the options of the round robin from its shards: only -k, -q, -b and -j may be given\n"},
        // Options that the battle of the shards decided, or that record one battle.
        {{"--merge", "--replay", "F", "s1"},
         "brantm: --merge takes the options of the round robin from its shards: only -k, -q, -b and -j may be given\n"},
        {{"--merge", "--round", "2", "s1"},
         "brantm: --merge takes the options of the round robin from its shards: only -k, -q, -b and -j may be given\n"},
        {{"--merge", "-8", "s1"},
         "brantm: --merge takes the options of the round robin from its shards: only -k, -q, -b and -j may be given\n"},
        {{"--merge", "none"}, "brantm: none: cannot be opened: No such file or directory\n"},
        {{"-j", "0", "imp"}, "brantm: -j 0: the number of threads must be from 1 to 1024\n"},
        {{"--round-robin", "--trace", "-", "imp", "dwarf"},
         "brantm: --replay and --trace record one battle: not with --round-robin\n"},
    };
    for (const Failure& f : failures) {
        RunResult r = brantm_run(f.args);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), f.err) << f.args[0];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 20);
    }
    // Beyond the 36 programs of one battle, a round robin runs every pair.
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) many.push_back(i % 2 ? "imp" : "sitter");
    RunResult r = brantm_run(with({"--round-robin", "-k", "-r", "1", "-c", "10", "-g", "1"}, many));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out).size(), 40u * 39u);
}

}  // namespace

namespace {

// A benchmark is the round robin's pairs of its first program: the same -k lines, on any number
// of threads, and a table whose score per round counts the pairs each program played.
TEST_F(RoundRobinRun, BenchmarkRunsTheChallengersPairs) {
    write_file(dir.file("dies2.mrs"), read_file(dir.file("dies.mrs")));
    RunResult r = brantm_run({"--benchmark", "-r", "40", "-g", "1234", "sitter", "dies2", "dies"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "challenger sitter, 40 rounds against each\n"
              "against       wins     losses       ties      score  per round\n"
              "dies2           40          0          0        120       3.00\n"
              "dies            40          0          0        120       3.00\n"
              "total           80          0          0        240       3.00\n"
              "seed 1234\n");
    std::string challenger_pairs;
    const std::vector<std::string> all = lines_of(brantm_run(with({"--round-robin", "-k", "-r", "25", "-f"}, six)).out);
    for (std::size_t k = 0; k + 1 < six.size(); ++k) challenger_pairs += all[2 * k] + "\n" + all[2 * k + 1] + "\n";
    EXPECT_EQ(brantm_run(with({"--benchmark", "-k", "-r", "25", "-f"}, six)).out, challenger_pairs);
    EXPECT_EQ(brantm_run(with({"--benchmark", "-k", "-r", "25", "-f", "-j", "3"}, six)).out, challenger_pairs);
}

// --rounds writes one line per round, to a file or before the results, the same for every -j and
// leaving the results as they were; --measures adds each program's counts.
TEST_F(BrantmRun, RoundsLines) {
    const std::vector<std::string> battle = {"-r", "6", "-F", "4000", "dwarf", "imp"};
    const RunResult plain = brantm_run(battle);
    std::vector<std::string> args = {"--rounds", "-", "-j", "1"};
    args.insert(args.end(), battle.begin(), battle.end());
    const RunResult lines = brantm_run(args);
    EXPECT_EQ(lines.status, 0) << lines.err;
    ASSERT_GT(lines.out.size(), plain.out.size());
    const std::string rounds = lines.out.substr(0, lines.out.size() - plain.out.size());
    EXPECT_EQ(lines.out.substr(rounds.size()), plain.out);
    const std::vector<std::string> each = lines_of(rounds);
    ASSERT_EQ(each.size(), 6u);
    EXPECT_EQ(each[0], "round=1 first=0 cycle=80000 positions=0,4000 survivors=0,1");
    for (std::size_t i = 0; i < each.size(); ++i)
        EXPECT_EQ(each[i].rfind("round=" + std::to_string(i + 1) + " first=" + std::to_string(i % 2) + " ", 0), 0u);

    args = {"--rounds", "r.txt", "-j", "3"};
    args.insert(args.end(), battle.begin(), battle.end());
    const RunResult file = brantm_run(args);
    EXPECT_EQ(file.out, plain.out);
    EXPECT_EQ(read_file(dir.file("r.txt")), rounds);

    args = {"--rounds", "m.txt", "--measures"};
    args.insert(args.end(), battle.begin(), battle.end());
    EXPECT_EQ(brantm_run(args).out, plain.out);
    const std::vector<std::string> measured = lines_of(read_file(dir.file("m.txt")));
    ASSERT_EQ(measured.size(), 6u);
    // Round 1: both live to the end with one task each, and the imp, one cell on each cycle, has
    // stored to every cell of the core.
    const std::string counts = each[0] + " cycles_alive=80000,80000 peak_tasks=1,1 spawned=0,0 cells_written=";
    EXPECT_EQ(measured[0].rfind(counts, 0), 0u) << measured[0];
    EXPECT_EQ(measured[0].substr(measured[0].size() - 5), ",8000") << measured[0];
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(measured[i].rfind(each[i] + " cycles_alive=", 0), 0u);
}

TEST_F(BrantmRun, RoundsAndBenchmarkRefusedCombinations) {
    const Failure failures[] = {
        {{"--benchmark", "imp"}, "brantm: --benchmark needs at least two object files\n" + std::string(kUsageHint)},
        {{"--benchmark", "--round-robin", "imp", "dwarf"},
         "brantm: --round-robin and --benchmark exclude each other\n" + std::string(kUsageHint)},
        {{"--benchmark", "--shard", "1/2", "imp", "dwarf"},
         "brantm: --shard shares out the pairs of a round robin: give --round-robin\n" + std::string(kUsageHint)},
        {{"--benchmark", "--trace", "-", "imp", "dwarf"},
         "brantm: --replay and --trace record one battle: not with --benchmark\n" + std::string(kUsageHint)},
        {{"--round-robin", "--rounds", "-", "imp", "dwarf"},
         "brantm: --rounds records one battle's rounds: not with --round-robin\n" + std::string(kUsageHint)},
        {{"--measures", "imp", "dwarf"}, "brantm: --measures adds to the lines of --rounds: give --rounds\n" + std::string(kUsageHint)},
        {{"--measures", "--rounds", "-", "--trace", "t", "imp", "dwarf"},
         "brantm: --measures cannot go with --replay or --trace\n" + std::string(kUsageHint)},
        {{"--rounds", "", "imp"}, "brantm: the file name of --replay, --trace or --rounds is empty\n" + std::string(kUsageHint)},
        {{"--rounds", "x.txt", "--trace", "x.txt", "imp"}, "brantm: x.txt: cannot be written: the same file as x.txt\n"},
        // A number, as a guess at "5 rounds", is refused with the hint to -r, whichever way written.
        {{"--rounds=5", "imp"},
         "brantm: --rounds 5: --rounds names the file of one line per round: for 5 rounds give -r 5 (a file named 5: "
         "./5)\n" + std::string(kUsageHint)},
        {{"imp", "--rounds", "20000000000000"},
         "brantm: --rounds 20000000000000: --rounds names the file of one line per round: for 20000000000000 rounds "
         "give -r 20000000000000 (a file named 20000000000000: ./20000000000000)\n" + std::string(kUsageHint)},
    };
    for (const Failure& f : failures) {
        expect_refused(f);
        EXPECT_EQ(files_in(dir.path()).size(), 2u) << "only the objects: " << f.args.front();
    }
}

// A file named by digits alone is written when its name is a path.
TEST_F(BrantmRun, RoundsToAFileNamedByDigitsWrittenAsAPath) {
    RunResult r = brantm_run({"-r", "2", "--rounds=./5", "imp", "DWARF"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(lines_of(read_file(dir.file("5"))).size(), 2u);
    EXPECT_EQ(files_in(dir.path()).size(), 3u);
}

}  // namespace

namespace {

// Sends `signal` to a run once it has had a while to finish its first pairs or rounds. The wait
// only makes the test show more: what it checks holds for whatever the run finished.
std::function<void(pid_t)> signal_after_a_while(int signal) {
    return [signal](pid_t pid) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        ::kill(pid, signal);
    };
}

// The count of "incomplete: K of TOTAL WHAT", the last line of `out`; -1 when it is not that line.
long incomplete_count(const std::string& out, const std::string& total_what) {
    const std::vector<std::string> lines = lines_of(out);
    const std::string& last = lines.empty() ? out : lines.back();
    const std::string head = "incomplete: ", tail = " of " + total_what;
    if (last.rfind(head, 0) != 0 || last.size() <= head.size() + tail.size() ||
        last.compare(last.size() - tail.size(), tail.size(), tail) != 0)
        return -1;
    return std::stol(last.substr(head.size(), last.size() - head.size() - tail.size()));
}

// SIGINT or SIGTERM stops a round robin: no new pair is finished, the finished pairs are printed as
// their table with a last line saying how many of how many, and the status is 130. A shard of a
// stopped run says so, and --merge refuses it. Standard error, a pipe, never shows progress.
TEST_F(RoundRobinRun, StoppedBySignalPrintsTheFinishedPairs) {
    // A program that dies at once first: its five pairs take a moment; the ten pairs of the
    // programs that loop in place run every cycle of every round, far longer than the wait.
    std::vector<std::string> programs = {"dies"};
    for (const char* name : {"s1", "s2", "s3", "s4", "s5"}) {
        write_file(dir.file(std::string(name) + ".mrs"), kBusySitter);
        programs.push_back(name);
    }
    // Two threads, not one per core: a run stopped after a while takes that while of each.
    const std::vector<std::string> options = {"--round-robin", "-j", "2", "-r", "100000", "-c", "800000", "-s", "400", "-g", "5"};
    for (int signal : {SIGINT, SIGTERM}) {
        RunOptions stop;
        stop.meanwhile = signal_after_a_while(signal);
        RunResult r = run(brantm(), with(options, programs), dir.path(), stop);
        EXPECT_EQ(r.status, 130) << signal;
        EXPECT_EQ(r.err, "") << signal;
        const long k = incomplete_count(r.out, "15 pairs");
        ASSERT_GE(k, 1) << "no pair finished in the wait, or no mark: " << r.out;
        ASSERT_LE(k, 5) << r.out;
        // The first k pairs, dies against s1 .. sk: each sitter won every round.
        std::string table = "rank program       wins     losses       ties      score  per round\n";
        char row[128];
        for (long i = 1; i <= k; ++i) {
            std::snprintf(row, sizeof row, "%4ld s%-6ld %10d %10d %10d %10d %10s\n", i, i, 100000, 0, 0, 300000, "3.00");
            table += row;
        }
        std::snprintf(row, sizeof row, "%4ld %-7s %10d %10ld %10d %10d %10s\n", k + 1, "dies", 0, 100000 * k, 0, 0, "0.00");
        table += row;
        for (long i = k + 1; i <= 5; ++i) {
            std::snprintf(row, sizeof row, "%4ld s%-6ld %10d %10d %10d %10d %10s\n", i + 1, i, 0, 0, 0, 0, "-");
            table += row;
        }
        EXPECT_EQ(r.out, table + "seed 5\nincomplete: " + std::to_string(k) + " of 15 pairs\n") << signal;
    }

    // The shard of a stopped run: its finished pairs, then the line that --merge refuses.
    RunOptions stop;
    stop.meanwhile = signal_after_a_while(SIGINT);
    RunResult r = run(brantm(), with(with(options, {"--shard", "1/1"}), programs), dir.path(), stop);
    EXPECT_EQ(r.status, 130);
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_FALSE(lines.empty());
    const std::string stopped = lines.back();
    ASSERT_EQ(stopped.rfind("stopped ", 0), 0u) << r.out;
    const std::string done = stopped.substr(8, stopped.find(' ', 8) - 8);
    EXPECT_EQ(stopped, "stopped " + done + " of 15");
    EXPECT_EQ(std::to_string(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("pair ", 0) == 0; })),
              done);
    write_file(dir.file("shard"), r.out);
    expect_refused({{"--merge", "shard"},
                    "brantm: shard: the run of this shard was stopped after " + done + " of its 15 pairs: run it again\n"});
}

// A battle stopped by a signal prints the results of the rounds it ran, marked, with status 130.
// Its recorded round finished, its page and trace are written, and standard error says so; the
// lines of --rounds are not, and the file they would replace stays as it was. Stopped before its
// recorded round ran, it writes neither, and says so.
TEST_F(BrantmRun, BattleStoppedBySignal) {
    write_file(dir.file("sitter.mrs"), kBusySitter);
    write_file(dir.file("r.txt"), "old");
    // What the page and trace of round 1 are, from a battle of one round.
    RunResult whole = brantm_run({"-r", "1", "-F", "4000", "--replay", "one.html", "--trace", "one.txt", "sitter", "sitter"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::string page = read_file(dir.file("one.html")), trace = read_file(dir.file("one.txt"));
    for (int signal : {SIGINT, SIGTERM}) {
        RunOptions stop;
        stop.meanwhile = signal_after_a_while(signal);
        RunResult r = run(brantm(), {"-j", "2", "-r", "1000000", "-F", "4000", "--rounds", "r.txt", "--replay", "page.html", "--trace",
                                     "t.txt", "sitter", "sitter"},
                          dir.path(), stop);
        EXPECT_EQ(r.status, 130) << signal;
        EXPECT_EQ(r.err, "brantm: stopped: page.html and t.txt hold round 1, which had finished\n") << signal;
        const long k = incomplete_count(r.out, "1000000 rounds");
        ASSERT_GE(k, 1) << r.out;
        char row[128], table[512] = "";
        for (const char* side : {"sitter", "sitter"}) {
            std::snprintf(row, sizeof row, "%-7s %10d %10d %10ld %10ld\n", side, 0, 0, k, k);
            std::strcat(table, row);
        }
        EXPECT_EQ(r.out, "program       wins     losses       ties      score\n" + std::string(table) +
                             "seed 3900\nincomplete: " + std::to_string(k) + " of 1000000 rounds\n");
        std::map<std::string, std::string> files = files_in(dir.path());
        EXPECT_EQ(files.size(), 8u) << "the objects, the old lines, the two pages and traces, and nothing else";
        EXPECT_EQ(files["r.txt"], "old");
        EXPECT_EQ(files["page.html"], page);
        EXPECT_EQ(files["t.txt"], trace);
        ::unlink(dir.file("page.html").c_str());
        ::unlink(dir.file("t.txt").c_str());
    }
    // The recorded round far beyond the rounds that ran: no page.
    write_file(dir.file("page.html"), "old");
    RunOptions stop;
    stop.meanwhile = signal_after_a_while(SIGINT);
    RunResult r = run(brantm(), {"-j", "2", "-r", "1000000", "-F", "4000", "--round", "999999", "--replay", "page.html", "sitter", "sitter"},
                      dir.path(), stop);
    EXPECT_EQ(r.status, 130);
    EXPECT_EQ(r.err, "brantm: stopped before round 999999 had run: page.html not written\n");
    EXPECT_EQ(read_file(dir.file("page.html")), "old");
    EXPECT_EQ(files_in(dir.path()).size(), 7u);

    // A round chosen by what happened in it: found among the rounds that ran, or not.
    r = run(brantm(), {"-j", "2", "-r", "1000000", "-F", "4000", "--round", "tie", "--trace", "t.txt", "sitter", "sitter"}, dir.path(), stop);
    EXPECT_EQ(r.status, 130);
    EXPECT_EQ(r.err, "brantm: stopped: t.txt holds round 1, which had finished, the first tie (--round tie)\n");
    EXPECT_EQ(read_file(dir.file("t.txt")), trace);
    ::unlink(dir.file("t.txt").c_str());
    r = run(brantm(), {"-j", "2", "-r", "1000000", "-F", "4000", "--round", "lost:sitter", "--replay", "page.html", "sitter", "sitter"},
            dir.path(), stop);
    EXPECT_EQ(r.status, 130);
    const long k = incomplete_count(r.out, "1000000 rounds");
    EXPECT_EQ(r.err, "brantm: stopped: sitter lost none of the " + std::to_string(k) + (k == 1 ? " round" : " rounds") +
                         " that ran: page.html not written\n");
    EXPECT_EQ(read_file(dir.file("page.html")), "old");
    EXPECT_EQ(files_in(dir.path()).size(), 7u);
}

// Programs that loop in place and run every cycle, for runs long enough to stop in the middle or
// to draw the progress line: one round of -c 2000000000 takes seconds.
class LongRun : public BrantmRun {
public:
    // A cycle limit that takes as long in this build as `cycles` in an optimised one: a sanitized
    // BRANTM runs about thirty times slower, and the tests that run it to its end would take minutes.
    static std::string busy_cycles(long cycles) { return std::to_string(SANITIZED ? cycles / 32 : cycles); }

protected:
    void SetUp() override {
        BrantmRun::SetUp();
        for (const char* name : {"s1", "s2", "s3"}) write_file(dir.file(std::string(name) + ".mrs"), kBusySitter);
    }
};

// Started with SIGINT ignored, as a shell starts a command in the background, BRANTM keeps it
// ignored: a SIGINT in the middle of its second of four long rounds changes nothing, and it ends
// with status 0.
TEST_F(LongRun, SigintIgnoredAtTheStartIsIgnored) {
    RunOptions interrupt;
    interrupt.meanwhile = signal_after_a_while(SIGINT);
    RunResult r = run("/bin/sh", {"-c", "trap '' INT; exec '" + brantm() + "' -j 1 -r 4 -c " + busy_cycles(500000000) + " -s 400 -F 200 s1 s2"},
                      dir.path(), interrupt);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "program       wins     losses       ties      score\n"
              "s1               0          0          4          4\n"
              "s2               0          0          4          4\n"
              "seed 100\n");
}

// A round robin stopped in the middle of its first pair's one round finishes that round, and
// prints that pair as the one pair done.
TEST_F(LongRun, RoundRobinStoppedInItsFirstRoundPrintsTheFirstPair) {
    RunOptions stop;
    stop.meanwhile = signal_after_a_while(SIGINT);
    RunResult r = run(brantm(), {"--round-robin", "-j", "1", "-r", "1", "-c", busy_cycles(2000000000), "-s", "400", "-g", "5", "s1", "s2", "s3"},
                      dir.path(), stop);
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_EQ(r.out,
              "rank program       wins     losses       ties      score  per round\n"
              "   1 s1               0          0          1          1       1.00\n"
              "   2 s2               0          0          1          1       1.00\n"
              "   3 s3               0          0          0          0          -\n"
              "seed 5\nincomplete: 1 of 3 pairs\n");
}

// Under a terminal the progress line goes to standard error, never into the results on standard
// output (here a file); a round robin's line counts its pairs.
TEST_F(LongRun, ProgressGoesToTheTerminalNotTheResults) {
    if (*SCRIPT_SKIP) GTEST_SKIP() << SCRIPT_SKIP;
    const std::string script = SCRIPT_EXE;
    struct Drawn {
        std::string options, line;  // what brantm runs, and a part of its progress line
    };
    const Drawn runs[] = {
        {"-j 1 -r 10 -c " + busy_cycles(40000000) + " -s 400 -F 200 s1 s2", " of 10 rounds, "},
        {"--round-robin -j 1 -r 3 -c " + busy_cycles(40000000) + " -s 400 -g 5 s1 s2 s3", " of 3 pairs, "},
    };
    for (const Drawn& d : runs) {
        RunResult terminal = run(script, {"-q", "-e", "-c", "'" + brantm() + "' " + d.options + " > results.txt", "/dev/null"},
                                 dir.path());
        ASSERT_EQ(terminal.status, 0) << terminal.err;
        EXPECT_NE(terminal.out.find("brantm: "), std::string::npos) << d.options << ": no progress line: " << terminal.out;
        EXPECT_NE(terminal.out.find(d.line), std::string::npos) << d.options << ": " << terminal.out;
        std::vector<std::string> args;
        for (std::size_t at = 0, blank; at < d.options.size(); at = blank + 1) {
            blank = std::min(d.options.find(' ', at), d.options.size());
            args.push_back(d.options.substr(at, blank - at));
        }
        const RunResult plain = brantm_run(args);
        EXPECT_EQ(read_file(dir.file("results.txt")), plain.out) << d.options;
    }
}

// --round N records the round of line N of --rounds, with both given, and the page shows that
// line; the lines are those of a run without the page.
TEST_F(BrantmRun, RoundChosenByItsLine) {
    const std::vector<std::string> battle = {"-r", "6", "-g", "11", "--rounds", "r.txt", "dwarf", "imp"};
    ASSERT_EQ(brantm_run(battle).status, 0);
    const std::string rounds = read_file(dir.file("r.txt"));
    const std::vector<std::string> each = lines_of(rounds);
    ASSERT_EQ(each.size(), 6u);
    ASSERT_NE(rounds.find("survivors=0\n"), std::string::npos) << "a round that the dwarf won: " << rounds;
    for (std::size_t n = 1; n <= each.size(); ++n) {
        std::vector<std::string> args = with_first("--replay", {"page.html", "--round", std::to_string(n), "--trace", "t.txt"});
        args.insert(args.end(), battle.begin(), battle.end());
        RunResult r = brantm_run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(dir.file("r.txt")), rounds) << n;
        EXPECT_NE(read_file(dir.file("page.html")).find("\"roundLine\":\"" + each[n - 1] + "\""), std::string::npos)
            << n << ": " << each[n - 1];
        EXPECT_NE(read_file(dir.file("t.txt")).find("\nround " + std::to_string(n) + " "), std::string::npos) << n;
    }
}

}  // namespace

namespace {

// -r 0 lists an object, its source and its load file alike (the object and the source named by
// their files, the load file by its ;name, which brantd -l takes from the object); standard input reads one program; -8 refuses the
// load file's modifiers and ORG, as pMARS's -8 does; a table names a program by its ;name, two
// of the same name in two rows.
TEST_F(BrantmRun, ListingsOfEveryFormAndNamesInTables) {
    write_file(dir.file("dwarf.rdc"), "bomb\tDAT #0\nstart\tADD #4, bomb\n\tMOV bomb, @bomb\n\tJMP start\n\tEND\n");
    ASSERT_EQ(run(brantd(), {"DWARF.MRS", "-l"}, dir.path(), dir.file("dwarf.red")).status, 0);
    const std::string listing =
        "Program \"DWARF\" (length 4) by \"Anonymous\"\n\n       ORG      START\n"
        "       DAT.F  #     0, #     0     \n"
        "START  ADD.AB #     4, $    -1     \n"
        "       MOV.I  $    -2, @    -2     \n"
        "       JMP.B  $    -2, $     0     \n\n";
    const std::string as_dwarf = "Program \"dwarf\"" + listing.substr(listing.find(" (length"));
    for (const auto& [file, out] : std::initializer_list<std::pair<const char*, std::string>>{
             {"DWARF.MRS", listing}, {"dwarf.rdc", as_dwarf}, {"dwarf.red", listing}}) {
        RunResult r = brantm_run({"-r", "0", file});
        EXPECT_EQ(r.err, "") << file;
        EXPECT_EQ(r.out, out) << file;
        EXPECT_EQ(r.status, 0);
    }
    RunResult piped = run("/bin/sh", {"-c", "\"$0\" -r 0 - < dwarf.red", brantm()}, dir.path());
    EXPECT_EQ(piped.out, listing) << piped.err;
    EXPECT_EQ(brantm_run({"-A", "DWARF.MRS"}).out,
              "       ORG          1\n       DAT.F  #     0, #     0     \n       ADD.AB #     4, $    -1     \n"
              "       MOV.I  $    -2, @    -2     \n       JMP.B  $    -2, $     0     \n       END\n");
    RunResult eighty_eight = brantm_run({"-8", "-r", "0", "dwarf.red"});
    EXPECT_EQ(eighty_eight.status, 20);
    EXPECT_NE(eighty_eight.err.find("brantm: dwarf.red: line 4: ORG is not '88's\n"), std::string::npos) << eighty_eight.err;
    write_file(dir.file("one.red"), ";name Twin\n;author Me\n;assert 1\nmov 0, 1\n");
    write_file(dir.file("two.red"), read_file(dir.file("one.red")));
    RunResult table = brantm_run({"-r", "2", "-g", "5", "one.red", "two.red", "DWARF.MRS"});
    EXPECT_EQ(table.out,
              "program       wins     losses       ties      score\n"
              "Twin             0          1          1          4\n"
              "Twin             0          1          1          4\n"
              "DWARF            0          0          2          8\n"
              "seed 5\n") << table.err;
}

}  // namespace

namespace {

// The hills' programs (../shared/warriors), run and listed from their sources as pMARS ran and
// listed them.

// A hill: its folder in ../shared/warriors, its stored listings in pmars/, and its options.
struct HillOptions {
    const char* folder;
    const char* sources;  // from the shared folder
    std::vector<std::string> options;
};

const HillOptions kHillOptions[] = {
    {"88", "warriors/88", {"-8", "-s", "8000", "-p", "8000", "-c", "80000", "-l", "100", "-d", "100"}},
    {"94nop", "warriors/94nop", {}},
    {"94", "warriors/94", {}},
    {"94x", "warriors/94x", {"-s", "55440", "-p", "10000", "-c", "500000", "-l", "200", "-d", "200"}},
    {"lp", "warriors/lp", {"-s", "8000", "-p", "8", "-c", "80000", "-l", "200", "-d", "200"}},
    {"tiny", "warriors/tiny", {"-s", "800", "-p", "800", "-c", "8000", "-l", "20", "-d", "20"}},
    {"nano", "warriors/nano", {"-s", "80", "-p", "80", "-c", "800", "-l", "5", "-d", "5"}},
    {"corpus-orig", "corpus/orig", {"-8"}},
};

// Every program's stored listing in `hill`, by its name without .lst, in order.
std::vector<std::string> stored_listings(const std::string& hill) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files_in(shared_dir() + "/warriors/pmars/" + hill))
        if (name.size() > 4 && name.substr(name.size() - 4) == ".lst") names.push_back(name.substr(0, name.size() - 4));
    return names;
}

// brantm -r 0 with a hill's options prints what pMARS printed, byte for byte, for every 7th
// program of each hill and of the corpus's originals, one at a time and three together; -A
// prints pMARS's load file.
TEST(BrantmHills, ListingsOfASampleAsPmarsPrintsThem) {
    if (*WARRIORS_SKIP) GTEST_SKIP() << WARRIORS_SKIP;
    constexpr std::size_t kEvery = 7;
    std::size_t listed = 0;
    for (const HillOptions& h : kHillOptions) {
        const std::string stored = shared_dir() + "/warriors/pmars/" + h.folder + "/";
        const std::vector<std::string> names = stored_listings(h.folder);
        std::vector<std::string> together = h.options;
        together.insert(together.begin(), {"-r", "0"});
        std::string together_out;
        for (std::size_t i = 0; i < names.size(); i += kEvery, ++listed) {
            const std::string source = shared_dir() + "/" + h.sources + "/" + names[i] + ".red";
            std::vector<std::string> args = {"-r", "0"};
            args.insert(args.end(), h.options.begin(), h.options.end());
            args.push_back(source);
            RunResult r = run(brantm(), args, ".");
            EXPECT_EQ(r.status, 0) << source << "\n" << r.err;
            EXPECT_EQ(r.out, read_file(stored + names[i] + ".lst")) << source;
            args[1] = "1";
            args.insert(args.begin(), "-A");
            EXPECT_EQ(run(brantm(), args, ".").out, read_file(stored + names[i] + ".A")) << source;
            if (together.size() < h.options.size() + 5) {
                together.push_back(source);
                together_out += read_file(stored + names[i] + ".lst");
            }
        }
        // WARRIORS is 3 in these listings, which none of these programs asserts on.
        EXPECT_EQ(run(brantm(), together, ".").out, together_out) << h.folder;
    }
    EXPECT_GT(listed, 300u);
}

// The battles of the '88 hill's rows of battles.tsv, run from their sources with the hill's
// options (-8), end as pMARS's did, those of programs with SLT among them.
TEST(BrantmHills, The88HillsBattlesFromTheirSources) {
    if (*WARRIORS_SKIP) GTEST_SKIP() << WARRIORS_SKIP;
    std::ifstream table(shared_dir() + "/warriors/battles.tsv");
    ASSERT_TRUE(table) << "battles.tsv cannot be read";
    const HillOptions& hill = kHillOptions[0];
    std::size_t equal = 0, rows = 0;
    std::string line;
    while (std::getline(table, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
        if (f.size() != 6 || f[0] != "88") continue;
        ++rows;
        const std::string dir = shared_dir() + "/warriors/88/";
        std::vector<std::string> args = hill.options;
        args.insert(args.end(), {"-b", "-k", "-r", f[3], "-F", f[4], dir + f[1], dir + f[2]});
        RunResult r = run(brantm(), args, ".");
        std::string expected = f[5];
        std::replace(expected.begin(), expected.end(), '|', '\n');
        EXPECT_EQ(r.out, expected + "\n") << f[1] << " against " << f[2] << " -F " << f[4] << "\n" << r.err;
        equal += r.out == expected + "\n";
    }
    EXPECT_EQ(rows, 400u);
    EXPECT_EQ(equal, rows);
}

// The corpus's Dwarf against its Imp, read as pMARS reads them: at -F 1000, pMARS's 3 wins of
// Dwarf and 7 ties (where the old dialect, ignoring END's operand, lost every round).
TEST(BrantmHills, CorpusDwarfAgainstImpAsPmars) {
    if (*CORPUS_SKIP) GTEST_SKIP() << CORPUS_SKIP;
    const std::string orig = shared_dir() + "/corpus/orig/";
    RunResult r = run(brantm(), {"-k", "-r", "10", "-F", "1000", orig + "dwarf.red", orig + "imp.red"}, ".");
    EXPECT_EQ(r.out, "3 7\n0 7\n") << r.err;
    EXPECT_EQ(r.status, 0);
}

}  // namespace

}  // namespace mars_e2e_test
