// End-to-end tests of brantm: command line, file lookup, results, messages and exit statuses.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brant_version.h"
#include "mars/options.h"
#include "testutil.h"

using namespace testutil;

namespace {

// Start 1: DAT #0, #0; ADD #4, -1; MOV -2, @-2; JMP -2.
const std::string kDwarf = bytes({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x04, 0x00, 0xFF, 0xFF,
                                  0x01, 0x12, 0xFE, 0xFF, 0xFE, 0xFF, 0x04, 0x10, 0xFE, 0xFF, 0x00, 0x00});
// MOV 0, 1.
const std::string kImp = bytes({0x00, 0x00, 0x01, 0x11, 0x00, 0x00, 0x01, 0x00});

// What follows a message about the options on standard error.
const char kUsageHint[] = "Usage: brantm [options] FILE...  (brantm --help lists the options)\n";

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
        {{"imp", "none"}, "brantm: none: cannot be opened, nor none.mrs, nor none.rdc: No such file or directory\n"},
        {{"folder"}, "brantm: folder.mrs: cannot be opened: Is a directory\n"},
        {{"folder.mrs"}, "brantm: folder.mrs: cannot be opened: Is a directory\n"},
        {{"imp", "odd"}, "brantm: odd.mrs: cut short: an odd number of bytes (7)\n"},
        {{"cut", "imp"}, "brantm: cut.mrs: cut short: the last record has 2 of its 3 words\n"},
        {{"empty"}, "brantm: empty.mrs: empty file, no start word\n"},
        {{"-l", "3", "imp", "long"}, "brantm: long.mrs: 4 instructions, more than the maximum length 3 (-l)\n"},
        {{"start.MRS"}, "brantm: start.MRS: start 4 is outside its 4 instructions\n"},
        {{"-s", "70000", "imp"}, std::string("brantm: -s 70000: the core size must be from 2 to 65535\n") + kUsageHint},
        {{"-k"}, std::string("brantm: no object file given\n") + kUsageHint},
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
    EXPECT_EQ(r.out, brant::usage_text());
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
    write_file(dir.file("notes.txt"), "start\tMOV 0, 1\n");
    const Failure failures[] = {
        {{"imp", "bad"},
         "Error 8 in bad.rdc line 2 : Too few operands\n"
         "brantm: bad.rdc: 1 error in assembly: no battle\n"},
        {{"far.rdc"}, "brantm: far.rdc: start 1 is outside its 1 instructions\n"},
        {{"notes.txt"},
         "brantm: notes.txt: cut short: an odd number of bytes (15); it looks like a Redcode source, which branta "
         "assembles (or give it a name ending in .rdc)\n"},
    };
    for (const Failure& f : failures) {
        RunResult r = brantm_run(f.args);
        EXPECT_EQ(r.err, f.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 20);
    }
}

}  // namespace
