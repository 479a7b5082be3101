// End-to-end tests of brantd: command line, file names, output text and exit statuses.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "brant_version.h"
#include "disassembler/disasm.h"
#include "testutil.h"

namespace brantd_e2e_test {

using namespace testutil;

namespace {

// Start word 1, then DAT #0, ADD #4 -1 and JMP -1.
const std::string kWorked = bytes({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x04, 0x00,
                                   0xFF, 0xFF, 0x04, 0x10, 0xFF, 0xFF, 0x00, 0x00});
const std::string kWorkedText =
    "0000  0 0-0000 0-0000   \tDAT\t#0\t\n"
    "0001  2 0-0004 1-FFFF   START:\tADD\t#4\t-1\t\n"
    "0002  4 1-FFFF 0-0000   \tJMP\t-1\t\n";
const std::string kWorkedAbsolute =
    "0000  0 0-0000 0-0000   \tDAT\t#0\t\n"
    "0001  2 0-0004 1-FFFF   START:\tADD\t#4\t-1 =0\t\n"
    "0002  4 1-FFFF 0-0000   \tJMP\t-1 =1\t\n";
const std::string kWorkedLoadFile =
    ";redcode\n;name prog\n;assert 1\nORG 1\nDAT.F #0, #0\nADD.AB #4, $-1\nJMP.B $-1, $0\nEND\n";

const std::string kUsage = "BRANTD Redcode disassembler, version 1.1\nUsage: BRANTD <filename(.type)>\n";

std::string open_error(const std::string& name) {
    return "Error opening " + name + " - misspelled or non-existing!\n";
}

// A one-record object file whose DAT operand tells which file was opened.
std::string tagged(int tag) { return bytes({0x00, 0x00, 0x00, 0x01, 0x00, 0x00, tag, 0x00}); }
std::string tagged_text(int tag) {
    char line[64];
    std::snprintf(line, sizeof line, "0000  0 0-0000 1-%04X   START:\tDAT\t%d\t\n", tag, tag);
    return line;
}

void make_dirs(const std::string& root, const std::string& rel) {
    for (std::size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1))
        ::mkdir((root + "/" + rel.substr(0, slash)).c_str(), 0755);
    ::mkdir((root + "/" + rel).c_str(), 0755);
}

// Runs brantd in `dir` and checks that it leaves every file there as it was, and that it
// writes `err` on standard error (nothing, unless a file could not be opened).
RunResult brantd_in(const std::string& dir, const std::vector<std::string>& args, const std::string& err = "") {
    auto before = files_in(dir);
    RunResult r = run(brantd(), args, dir);
    EXPECT_EQ(files_in(dir), before);
    EXPECT_EQ(r.err, err);
    return r;
}

TEST(Brantd, WorkedExampleWithAndWithoutOption) {
    TempDir dir;
    write_file(dir.file("prog.mrs"), kWorked);
    RunResult plain = brantd_in(dir.path(), {"prog"});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, kWorkedText);
    RunResult absolute = brantd_in(dir.path(), {"prog", "-a"});
    EXPECT_EQ(absolute.status, 0);
    EXPECT_EQ(absolute.out, kWorkedAbsolute);
}

TEST(Brantd, OptionForms) {
    struct Case { std::vector<std::string> args; const std::string& out; };
    const std::string& plain = kWorkedText;
    const std::string& absolute = kWorkedAbsolute;
    const std::string& load = kWorkedLoadFile;
    const Case cases[] = {
        {{"prog", "-a"}, absolute},     {{"prog", "/A"}, absolute},    {{"prog", "-A"}, absolute},
        {{"prog", "/a"}, absolute},     {{"prog", "xa"}, absolute},    {{"prog", "-abc"}, absolute},
        {{"prog", "a"}, plain},         {{"prog", "A"}, plain},        {{"prog", "-b"}, plain},
        {{"prog", ""}, plain},          {{"prog", "--a"}, plain},      {{"prog", "a-"}, plain},
        {{"prog", "-a", "-a"}, plain},  {{"prog", "x", "-a"}, plain},  {{"prog"}, plain},
        {{"prog", "-l"}, load},         {{"prog", "-L"}, load},        {{"prog", "/l"}, load},
        {{"prog", "/L"}, load},         {{"prog", "-la"}, load},       {{"prog", "-al"}, absolute},
        {{"prog", "l"}, plain},         {{"prog", "-l", "-l"}, plain}, {{"prog", "x", "-l"}, plain},
    };
    TempDir dir;
    write_file(dir.file("prog.mrs"), kWorked);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "(none)");
        RunResult r = brantd_in(dir.path(), c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
    }
}

// The load file is named after the object's file without directories and extension; the file is
// found as without the option.
TEST(Brantd, LoadFileNames) {
    struct Case { const char* file; std::string arg; const char* name; };
    const Case cases[] = {
        {"IMP.MRS", "imp", "imp"},
        {"sub/Prog.Obj", "sub/prog.obj", "prog"},
        {"a.b/imp", "a.b/imp", "imp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        std::string rel = c.file;
        if (rel.find('/') != std::string::npos) make_dirs(dir.path(), rel.substr(0, rel.find('/')));
        write_file(dir.file(c.file), kWorked);
        RunResult r = brantd_in(dir.path(), {c.arg, "-l"});
        EXPECT_EQ(r.status, 0);
        std::string expected = kWorkedLoadFile;
        expected.replace(expected.find("prog"), 4, c.name);
        EXPECT_EQ(r.out, expected);
    }
}

// An object that no MARS can load gives one message naming the record on standard error, and
// nothing on standard output, which is often redirected to the load file.
TEST(Brantd, LoadFileRefusesWhatNoMarsLoads) {
    struct Case { const char* what; std::string object; std::string out; };
    const std::string good = kWorked;
    const Case cases[] = {
        {"opcode above 9", good + bytes({0x0A, 0x11, 0, 0, 0, 0}),
         "Error in prog.mrs - record 3: opcode 10 is no instruction!\n"},
        {"A mode above 3", good.substr(0, 8) + bytes({0x01, 0x41, 0, 0, 0, 0}) + good.substr(8),
         "Error in prog.mrs - record 1: A mode 4 is no addressing mode!\n"},
        {"B mode above 3", bytes({0, 0, 0x04, 0x1F, 0, 0, 0, 0}),
         "Error in prog.mrs - record 0: B mode 15 is no addressing mode!\n"},
        {"last record cut", good + bytes({0x01, 0x11, 0x00}),
         "Error in prog.mrs - record 3 is cut short, 3 of 6 bytes!\n"},
        {"start word cut", bytes({0x01}), "Error in prog.mrs - the start word is cut short!\n"},
        {"empty file", "", "Error in prog.mrs - the start word is cut short!\n"},
        {"no file", "", "Error opening prog.mrs - misspelled or non-existing!\n"
                        "brantd: prog.mrs: No such file or directory\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool present = std::string(c.what) != "no file";
        if (present)
            write_file(dir.file("prog.mrs"), c.object);
        else
            std::remove(dir.file("prog.mrs").c_str());
        RunResult r = run(brantd(), {"prog", "-l"}, dir.path());
        EXPECT_EQ(r.status, 20);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.out);
        // Without the option the same file is shown as it always was, the messages on standard output.
        RunResult plain = run(brantd(), {"prog"}, dir.path());
        EXPECT_EQ(plain.status, present ? 0 : 20);
        if (!present) {
            EXPECT_EQ(plain.out, "Error opening prog.mrs - misspelled or non-existing!\n");
        }
    }
}

TEST(Brantd, UsageWithoutArgument) {
    TempDir dir;
    RunResult r = brantd_in(dir.path(), {});
    EXPECT_EQ(r.status, 20);
    EXPECT_EQ(r.out, kUsage);
}

// --help and --version, as whole arguments wherever they stand, answer on standard output with
// status 0, --help first; every other argument keeps its meaning as an object file name.
TEST(Brantd, HelpAndVersion) {
    TempDir dir;
    write_file(dir.file("prog.mrs"), kWorked);
    RunResult help = brantd_in(dir.path(), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: brantd NAME [-a | -l]\n", 0), 0u) << help.out;
    for (const char* option : {"-a", "-l", "--help", "--version"})
        EXPECT_NE(help.out.find(std::string("\n  ") + option + " "), std::string::npos) << option;

    RunResult version = brantd_in(dir.path(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "brantd " BRANT_VERSION "\n");
    EXPECT_NE(kUsage.find(", version " BRANT_VERSION "\n"), std::string::npos) << "the usage carries the same version";

    const struct { std::vector<std::string> args; const RunResult& answer; } anywhere[] = {
        {{"--help", "-a"}, help},          {{"prog", "--help"}, help},      {{"prog", "-a", "--help"}, help},
        {{"nosuch", "--help"}, help},      {{"--version", "--help"}, help}, {{"prog", "--version"}, version},
        {{"prog", "-l", "--version"}, version}, {{"nosuch", "x", "--version"}, version},
    };
    for (const auto& c : anywhere) {
        SCOPED_TRACE(c.args.back() + " after " + c.args.front());
        RunResult r = brantd_in(dir.path(), c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.answer.out);
    }

    for (const char* arg : {"-h", "--HELP", "--versions"}) {
        const std::string name = std::string(arg) + ".mrs";
        RunResult r = brantd_in(dir.path(), {arg}, "brantd: " + name + ": No such file or directory\n");
        EXPECT_EQ(r.status, 20) << arg;
        EXPECT_EQ(r.out, open_error(name));
    }
    if (::access("/dev/full", W_OK) == 0) {
        RunResult lost = run(brantd(), {"--help"}, dir.path(), "/dev/full");
        EXPECT_EQ(lost.status, 20);
        EXPECT_EQ(lost.err, "brantd: error writing output\n");
    }
}

// Which file an argument opens: the derived name, found ignoring case where it does not
// exist as given; tag 0 means the open fails, the message shows `shown` and standard error
// the reason, a directory (`is_dir`) or nothing by that name.
TEST(Brantd, FileNames) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> files;  // tag 0: a directory
        const char* cwd;
        std::string arg;
        int tag;
        std::string shown;
        bool is_dir = false;
    };
    const std::string long_name(200, 'n');
    const Case cases[] = {
        {"no point gets .mrs", {{"prog.mrs", 1}, {"prog", 2}}, "", "prog", 1, ""},
        {"case of the argument kept", {{"IMP.mrs", 3}, {"IMP.MRS", 4}}, "", "IMP", 3, ""},
        {"a point keeps the name", {{"IMP.OBJ", 5}, {"IMP.mrs", 6}}, "", "IMP.OBJ", 5, ""},
        {"any extension", {{"prog.x", 7}, {"prog.mrs", 8}}, "", "prog.x", 7, ""},
        {"trailing point", {{"prog.mrs", 8}}, "", "prog.", 0, "prog."},
        {"no .mrs file", {{"prog", 2}}, "", "prog", 0, "prog.mrs"},
        {"point only in a directory part", {{"imp", 9}, {"imp.mrs", 10}}, "w", "../imp", 9, ""},
        {"directory part with point, no .mrs", {{"imp.mrs", 10}}, "w", "../imp", 0, "../imp"},
        {"path through directories", {{"a/b/prog.mrs", 11}}, "", "a/b/prog", 11, ""},
        {"long name", {{long_name + ".mrs", 12}}, "", long_name, 12, ""},
        {"lookup ignores case", {{"IMP.MRS", 13}}, "", "imp", 13, ""},
        {"lookup of a name with a point", {{"Imp.Obj", 14}}, "", "IMP.OBJ", 14, ""},
        {"exact match first", {{"IMP.MRS", 15}, {"imp.mrs", 16}, {"Imp.mrs", 17}}, "", "imp", 16, ""},
        {"else first in byte order", {{"iMP.MRS", 18}, {"Imp.mrs", 19}, {"IMP.MRS", 20}}, "", "imp", 20, ""},
        {"first in byte order, none in upper case", {{"iMP.MRS", 29}, {"imp.MRs", 30}, {"Imp.mrs", 31}}, "", "imp",
         31, ""},
        {"lookup through directories", {{"SUB/Dir/Imp.Mrs", 21}}, "", "sub/dir/imp", 21, ""},
        {"exact directory first", {{"sub/IMP.MRS", 22}, {"SUB/imp.mrs", 23}}, "", "sub/imp", 22, ""},
        {"directory in byte order", {{"Sub/imp.mrs", 24}, {"SUB/x.mrs", 25}}, "", "sub/imp", 0, "sub/imp.mrs"},
        {"lookup in a parent", {{"IMP", 26}}, "w", "../imp", 26, ""},
        {"message shows the derived name", {{"other.mrs", 27}}, "", "Imp", 0, "Imp.mrs"},
        {"directory is no file", {{"prog.mrs", 0}}, "", "prog", 0, "prog.mrs", true},
        {"directory found ignoring case", {{"PROG.MRS", 0}}, "", "prog", 0, "prog.mrs", true},
        {"directory named with a point", {{"d.x", 0}}, "", "d.x", 0, "d.x", true},
        {"empty argument", {{".mrs", 28}}, "", "", 28, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const auto& [name, tag] : c.files) {
            std::size_t slash = name.rfind('/');
            if (slash != std::string::npos) make_dirs(dir.path(), name.substr(0, slash));
            if (tag == 0)
                make_dirs(dir.path(), name);
            else
                write_file(dir.file(name), tagged(tag));
        }
        std::string cwd = dir.path();
        if (*c.cwd) {
            make_dirs(dir.path(), c.cwd);
            cwd = dir.file(c.cwd);
        }
        std::string reason = c.is_dir ? "Is a directory" : "No such file or directory";
        RunResult r = brantd_in(cwd, {c.arg}, c.tag ? "" : "brantd: " + c.shown + ": " + reason + "\n");
        if (c.tag != 0) {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, tagged_text(c.tag));
        } else {
            EXPECT_EQ(r.status, 20);
            EXPECT_EQ(r.out, open_error(c.shown));
        }
    }
}

// The disassembly of `bytes`, as brantd shows any object.
std::string disassembly_of(const std::string& bytes) {
    std::FILE* in = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), in);
    std::rewind(in);
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&text, &size);
    brant::Disassembler d;
    EXPECT_TRUE(brant::disassemble(d, in, out));
    std::fclose(out);
    std::fclose(in);
    std::string shown(text, size);
    std::free(text);
    return shown;
}

// A Redcode source given in place of its object is shown as any bytes are, with the same status,
// and a hint on standard error after the output; with -l it is refused as before, and hinted at.
TEST(Brantd, SourceGetsAHint) {
    const std::string source = "start\tMOV\t0, 1\r\n\tEND\n";
    const std::string hint =
        "brantd: stone.rdc: it looks like a Redcode source, not an object file: branta assembles it into one\n";
    TempDir dir;
    write_file(dir.file("stone.rdc"), source);
    RunResult plain = brantd_in(dir.path(), {"stone.rdc"}, hint);
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, disassembly_of(source));
    EXPECT_FALSE(plain.out.empty());
    RunResult absolute = brantd_in(dir.path(), {"stone.rdc", "-a"}, hint);
    EXPECT_EQ(absolute.status, 0);
    RunResult load = brantd_in(dir.path(), {"stone.rdc", "-l"},
                               "Error in stone.rdc - record 0: opcode 97 is no instruction!\n" + hint);
    EXPECT_EQ(load.status, 20);
    EXPECT_EQ(load.out, "");
}

// Lost standard output is reported, never ended as success; also for output larger than
// one block, and for the short texts of the failing runs.
TEST(Brantd, LostOutputFailsWithStatus20) {
    std::string big = bytes({0xFF, 0xFF});  // start word -1: no START: anywhere
    for (int i = 0; i < 5000; ++i) big += bytes({0x01, 0x11, 0x00, 0x00, 0x01, 0x00});
    struct Case { std::vector<std::string> args; std::string reason = ""; bool lost = true; };
    const Case cases[] = {{{"prog"}}, {{"prog", "-a"}}, {{"big"}}, {{}},
                          {{"missing"}, "brantd: missing.mrs: No such file or directory\n"},
                          {{"prog", "-l"}}, {{"big", "-l"}},
                          // With -l the message goes to standard error: nothing is lost.
                          {{"cut", "-l"}, "Error in cut.mrs - record 3 is cut short, 1 of 6 bytes!\n", false}};
    TempDir dir;
    write_file(dir.file("prog.mrs"), kWorked);
    write_file(dir.file("big.mrs"), big);
    write_file(dir.file("cut.mrs"), kWorked + "\x01");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        RunResult r = run(brantd(), c.args, dir.path(), "/dev/full");
        EXPECT_EQ(r.status, 20);
        EXPECT_EQ(r.err, c.reason + (c.lost ? "brantd: error writing output\n" : ""));
    }
    // The same large file read through in full when output can be written.
    RunResult ok = brantd_in(dir.path(), {"big"});
    EXPECT_EQ(ok.status, 0);
    const std::string last = "1387  1 1-0000 1-0001   \tMOV\t0\t1\t\n";
    EXPECT_EQ(ok.out.size(), 5000 * last.size());
    EXPECT_EQ(ok.out.substr(ok.out.size() - last.size()), last);
}

}  // namespace

}  // namespace brantd_e2e_test
