// End-to-end runs of the assembler: case directories under cases/branta, and a few generated sources.
//
// A case directory holds:
//   args     the command-line arguments, one a line (no file, or an empty one: no argument)
//   setup    optional; lines "mkdir NAME" or "symlink NAME TARGET", done after in/ is copied
//   in/      files placed in the fresh working directory before the run
//   stdout   the expected console output
//   stderr   optional; the expected standard error (no file: nothing)
//   status   the expected exit status
//   out/     every regular file expected in the working directory afterwards, inputs included
// A file NAME.hex in in/ or out/ stands for the file NAME; it holds the bytes as pairs of hex
// digits, with blanks, line ends and '#' comments (to the end of the line) ignored.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brant_version.h"
#include "testutil.h"

namespace branta_e2e_test {

using namespace testutil;

namespace {

const std::string kCases = tests_dir() + "/cases/branta";

bool is_dir(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (struct dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string decode_hex(const std::string& text) {
    std::string bytes;
    int high = -1;
    bool comment = false;
    for (char c : text) {
        if (comment) {
            comment = c != '\n';
            continue;
        }
        if (c == '#') {
            comment = true;
            continue;
        }
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    return bytes;
}

// The files of a case tree (in/ or out/), by path relative to `dir`, .hex files decoded.
void case_files(const std::string& dir, const std::string& prefix, std::map<std::string, std::string>& files) {
    for (const std::string& name : entries(dir)) {
        std::string path = dir + "/" + name;
        if (is_dir(path)) {
            case_files(path, prefix + name + "/", files);
        } else if (ends_with(name, ".hex")) {
            files[prefix + name.substr(0, name.size() - 4)] = decode_hex(read_file(path));
        } else {
            files[prefix + name] = read_file(path);
        }
    }
}

// Every regular file under `dir` (symbolic links are not followed), by relative path.
void tree_files(const std::string& dir, const std::string& prefix, std::map<std::string, std::string>& files) {
    for (const std::string& name : entries(dir)) {
        std::string path = dir + "/" + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            tree_files(path, prefix + name + "/", files);
        else if (S_ISREG(st.st_mode))
            files[prefix + name] = read_file(path);
    }
}

// Where two texts part, for a readable failure message.
std::string first_difference(const std::string& want, const std::string& got) {
    std::size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
    std::size_t line = std::count(want.begin(), want.begin() + i, '\n') + 1;
    std::size_t bol = want.rfind('\n', i == 0 ? 0 : i - 1);
    bol = bol == std::string::npos ? 0 : bol + 1;
    auto excerpt = [&](const std::string& s) {
        std::string e = s.substr(bol, std::min<std::size_t>(100, s.size() > bol ? s.size() - bol : 0));
        std::string shown;
        for (unsigned char c : e) {
            char buf[8];
            if (c == '\n') break;
            if (c < 32 || c > 126) {
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
                shown += buf;
            } else {
                shown.push_back(static_cast<char>(c));
            }
        }
        return shown;
    };
    std::ostringstream m;
    m << "sizes " << want.size() << " (expected) and " << got.size() << " (actual); first difference at byte " << i
      << ", line " << line << "\n  expected: " << excerpt(want) << "\n  actual:   " << excerpt(got);
    return m.str();
}

void expect_same(const std::string& what, const std::string& want, const std::string& got) {
    if (want != got) ADD_FAILURE() << what << " differs: " << first_difference(want, got);
}

std::vector<std::string> case_names() {
    std::vector<std::string> names;
    for (const std::string& name : entries(kCases))
        if (is_dir(kCases + "/" + name)) names.push_back(name);
    return names;
}

class BrantaCase : public ::testing::TestWithParam<std::string> {};

TEST_P(BrantaCase, ConsoleStatusAndFiles) {
    const std::string dir = kCases + "/" + GetParam();
    ASSERT_TRUE(exists(dir + "/stdout")) << "case without stdout";
    ASSERT_TRUE(exists(dir + "/status")) << "case without status";

    TempDir work;
    std::map<std::string, std::string> inputs;
    case_files(dir + "/in", "", inputs);
    for (const auto& [name, bytes] : inputs) {
        for (std::size_t p = name.find('/'); p != std::string::npos; p = name.find('/', p + 1))
            ::mkdir(work.file(name.substr(0, p)).c_str(), 0755);
        write_file(work.file(name), bytes);
    }
    if (exists(dir + "/setup")) {
        for (const std::string& line : lines_of(read_file(dir + "/setup"))) {
            std::istringstream words(line);
            std::string verb, name, target;
            words >> verb >> name >> target;
            if (verb == "mkdir")
                ASSERT_EQ(::mkdir(work.file(name).c_str(), 0755), 0) << line;
            else if (verb == "symlink")
                ASSERT_EQ(::symlink(target.c_str(), work.file(name).c_str()), 0) << line;
            else if (!verb.empty())
                FAIL() << "unknown setup line: " << line;
        }
    }
    std::vector<std::string> args;
    if (exists(dir + "/args")) args = lines_of(read_file(dir + "/args"));

    RunResult r = run(branta(), args, work.path());

    expect_same("console output", read_file(dir + "/stdout"), r.out);
    EXPECT_EQ(r.err, exists(dir + "/stderr") ? read_file(dir + "/stderr") : "");
    EXPECT_EQ(r.status, std::stoi(read_file(dir + "/status")));

    std::map<std::string, std::string> want, got;
    case_files(dir + "/out", "", want);
    tree_files(work.path(), "", got);
    for (const auto& [name, bytes] : want) {
        auto it = got.find(name);
        if (it == got.end())
            ADD_FAILURE() << "file " << name << " was not written";
        else
            expect_same("file " + name, bytes, it->second);
    }
    for (const auto& [name, bytes] : got)
        if (!want.count(name)) ADD_FAILURE() << "unexpected file " << name << " (" << bytes.size() << " bytes)";
}

INSTANTIATE_TEST_SUITE_P(Cases, BrantaCase, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// ---- Sources too large to keep as case files; their expected bytes follow the layout rules. ----

std::string printf_string(const char* format, long n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

const char kHeader[] =
    "BRANTA Redcode assembler, version 1.1\n\nline  addr  o A-oper B-oper label   opcode  operands\n\n";

std::string word_bytes(unsigned w) { return std::string{static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)}; }

// More instructions than the 511 of the original image: every counted instruction is written.
TEST(BrantaLarge, MoreThan511Instructions) {
    TempDir work;
    const int n = 600;
    std::string source = "start\tDAT\t0\n";
    for (int i = 1; i < n; ++i) source += "\tDAT\t" + std::to_string(i) + "\n";
    write_file(work.file("big.rdc"), source);

    RunResult r = run(branta(), {"big"}, work.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "BRANTA Redcode assembler, version 1.1\n\nPass 1\nPass 2\n\n600 lines assembled : 0 errors\n");

    std::string object = word_bytes(0);
    for (int i = 0; i < n; ++i) object += word_bytes(0x0100) + word_bytes(0) + word_bytes(i);
    auto files = files_in(work.path());
    expect_same("BIG.MRS", object, files["BIG.MRS"]);

    std::string listing = kHeader;
    for (int i = 0; i < n; ++i) {
        char fields[40];
        std::snprintf(fields, sizeof fields, "%4d  %04X  0 0-0000 1-%04X ", i + 1, i, i);
        // The source text at column 28 with its tabs expanded: DAT at 36, the operand at 44.
        listing += std::string(fields) + (i == 0 ? "start   " : "        ") + "DAT     " + std::to_string(i) + "\n";
    }
    listing +=
        "\n\nCode size     =  258h locations\nStart address =    0h relative\n"
        "Efficiency    =    1% of stack space used\n\nSymbol Table:\n\nstart            = 0000    \n";
    expect_same("BIG.LST", listing, files["BIG.LST"]);
}

// Line numbers of five and six digits: colons make many short lines, and the numbers never wrap.
TEST(BrantaLarge, LineNumbersBeyond99999) {
    TempDir work;
    // Lines 1..9998 empty, 9999 an equate, 10000 an instruction with tabs, 10001 an END-less
    // comment, 10002..99999 empty, 100000 an instruction, 100001 an undefined operand word.
    std::string source = std::string(9998, ':') + "four\tEQU\t4\n" + "start\tDAT\t#four\n" + "\t; note\n" +
                         std::string(89998, ':') + "\tJMP\tstart\n" + "\tnowhere\n";
    write_file(work.file("lines.rdc"), source);

    RunResult r = run(branta(), {"lines"}, work.path());
    EXPECT_EQ(r.status, 10);
    EXPECT_EQ(r.out,
              "BRANTA Redcode assembler, version 1.1\n\nPass 1\nPass 2\n"
              "Error 1 in LINES.RDC line 100001 : Invalid opcode\n\n100001 lines assembled : 1 error \n");

    std::string listing = kHeader;
    for (long i = 1; i <= 9998; ++i) listing += printf_string("%4ld ", i) + std::string(23, ' ') + "\n";
    listing += "9999 (0004) " + std::string(16, ' ') + "four    EQU     4\n";
    listing += "10000  0000  0 0-0000 0-0004 start   DAT     #four\n";
    listing += "10001 " + std::string(22, ' ') + "        ; note\n";
    for (long i = 10002; i <= 99999; ++i) listing += printf_string("%4ld ", i) + std::string(22, ' ') + "\n";
    listing += "100000  0001  4 1-FFFF 0-0000         JMP     start\n";
    listing += "100001 " + std::string(21, ' ') + "        nowhere\n";
    listing +=
        "\n\nCode size     =    2h locations\nStart address =    0h relative\n"
        "Efficiency    =    3% of stack space used\n\nSymbol Table:\n\n"
        "FOUR" + std::string(13, ' ') + "= 0004    " + "start" + std::string(12, ' ') + "= 0000   \n";
    auto files = files_in(work.path());
    expect_same("LINES.LST", listing, files["LINES.LST"]);
    expect_same("LINES.MRS", word_bytes(0) + word_bytes(0x0000) + word_bytes(0) + word_bytes(4) +
                                 word_bytes(0x1004) + word_bytes(0xFFFF) + word_bytes(0),
                files["LINES.MRS"]);
}

// A source that cannot be rewound (a pipe) is refused before any output is opened; it is never
// assembled with an empty second pass.
TEST(BrantaSource, PipeIsRefused) {
    TempDir work;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string text = "start\tDAT\t1\n";
    ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fds[1]);
    ASSERT_EQ(::symlink(("/proc/self/fd/" + std::to_string(fds[0])).c_str(), work.file("PIPE.RDC").c_str()), 0);

    RunResult r = run(branta(), {"pipe"}, work.path());
    ::close(fds[0]);
    EXPECT_EQ(r.status, 20);
    EXPECT_EQ(r.out, "BRANTA Redcode assembler, version 1.1\n\nSource file \"PIPE.RDC\" cannot be read twice.\n");
    EXPECT_TRUE(files_in(work.path()).empty());
}

// Sources that are neither files nor directories are refused before they are opened: opening a
// pipe that nobody writes, or skipping the rest of an endless line of a device, would never end.
TEST(BrantaSource, DevicesAndNamedPipesAreRefused) {
    struct Case { const char* what; void (*make)(const std::string& path); };
    const Case cases[] = {
        {"named pipe without a writer", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"link to an endless device", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        TempDir work;
        c.make(work.file("DEV.RDC"));
        RunResult r = run(branta(), {"dev"}, work.path());
        EXPECT_EQ(r.status, 20) << c.what;
        EXPECT_EQ(r.out, "BRANTA Redcode assembler, version 1.1\n\nSource file \"DEV.RDC\" cannot be read twice.\n")
            << c.what;
        EXPECT_TRUE(files_in(work.path()).empty()) << c.what;
    }
}

// ---- --help, --version, and sources in other directories. ----

// --help and --version, as the whole first argument, answer on standard output with status 0 and
// no banner; every other argument keeps its meaning as a source name.
TEST(BrantaCommandLine, HelpAndVersion) {
    TempDir work;
    RunResult help = run(branta(), {"--help"}, work.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: branta NAME [-w]\n", 0), 0u) << help.out;
    for (const char* option : {"-w", "?", "--help", "--version"})
        EXPECT_NE(help.out.find(std::string("\n  ") + option + " "), std::string::npos) << option;
    EXPECT_EQ(run(branta(), {"--help", "x"}, work.path()).out, help.out);

    RunResult version = run(branta(), {"--version"}, work.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "branta " BRANT_VERSION "\n");

    struct Case { std::vector<std::string> args; const char* source; };
    const Case others[] = {
        {{"-h"}, "-H.RDC"}, {{"--HELP"}, "--HELP.RDC"}, {{"--versions"}, "--VERSIONS.RDC"}, {{"x", "--help"}, "X.RDC"},
    };
    for (const Case& c : others) {
        RunResult r = run(branta(), c.args, work.path());
        EXPECT_EQ(r.status, 20) << c.source;
        // The banner carries the same version.
        EXPECT_EQ(r.out, "BRANTA Redcode assembler, version " BRANT_VERSION "\n\nSource file \"" +
                             std::string(c.source) + "\" not found.\n");
    }
    EXPECT_TRUE(files_in(work.path()).empty());

    if (::access("/dev/full", W_OK) == 0) {
        RunResult lost = run(branta(), {"--version"}, work.path(), "/dev/full");
        EXPECT_EQ(lost.status, 20);
        EXPECT_EQ(lost.err, "branta: error writing output\n");
    }
}

// Run from a subdirectory, ../mice.rdc is read and the object and listing go beside it: the
// points of ".." are no extension.
TEST(BrantaCommandLine, SourceInTheParentDirectory) {
    for (const char* arg : {"../mice.rdc", "../MICE"}) {
        SCOPED_TRACE(arg);
        TempDir work;
        ASSERT_EQ(::mkdir(work.file("sub").c_str(), 0755), 0);
        write_file(work.file("mice.rdc"), "start\tJMP\tstart\n");
        RunResult r = run(branta(), {arg}, work.file("sub"));
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(files_in(work.file("sub")).empty());
        auto files = files_in(work.path());
        EXPECT_EQ(files.size(), 3u);
        EXPECT_EQ(files["MICE.MRS"], word_bytes(0) + word_bytes(0x1004) + word_bytes(0) + word_bytes(0));
        EXPECT_NE(files["MICE.LST"].find("start   JMP     start\n"), std::string::npos) << files["MICE.LST"];
    }
}

// The console without the lines that begin "Warning in ".
std::string without_warnings(const std::string& out) {
    std::string kept;
    for (const std::string& l : lines_of(out))
        if (l.rfind("Warning in ", 0) != 0) kept += l + "\n";
    return kept;
}

std::vector<std::string> warnings_of(const std::string& out) {
    std::vector<std::string> found;
    for (const std::string& l : lines_of(out))
        if (l.rfind("Warning in ", 0) == 0) found.push_back(l);
    return found;
}

// Each slip that assembles silently into something else, with the warnings that -w adds for it
// (none for the rows that are no slip). The option adds those lines to the console and changes
// nothing else: the rest of the console, the status, the object and the listing are the same.
TEST(BrantaWarnings, EachSlipWarnsOnceAndChangesNothingElse) {
    struct Case {
        const char* source;
        std::vector<std::string> warnings;  // after "Warning in P.RDC line "
    };
    const Case cases[] = {
        {"start\tMOV\t0, 1\nbomb\t#0\n\tDAT\t#0\n",
         {"2 : no opcode on the line: \"bomb\" is taken as a label and \"#0\" is ignored"}},
        {"start\tMOV\t0, 1\nJMPP\tstart\n",
         {"2 : no opcode on the line: \"JMPP\" is taken as a label and \"start\" is ignored"}},
        {"start\tMOV\t0, 1\n\t@1\t2\n", {"2 : no opcode on the line: \"@1\" is ignored"}},
        {"start\tMOV\t#n, 1\nn\tEQU\t50\n\tADD\t#n, 1\n",
         {"1 : equate \"N\" is used before its EQU line gives it a value: it stands for 1 here, the location of "
          "that line"}},
        {"start\tDAT\t#0, #5\n\tSPL\t2, 7\n",
         {"1 : DAT takes one operand: \"#5\" is dropped", "2 : SPL takes one operand: \"7\" is dropped"}},
        {"\tDAT\t#0\ndwarf\tMOV\t0, 1\n\tEND\tdwarf\n",
         {"3 : the operand \"dwarf\" of END is ignored: the program starts at 0, not 1; a label named start sets "
          "it"}},
        {"go\tDAT\t#0\nstart\tMOV\t0, 1\n\tEND\t0\n",
         {"3 : the operand \"0\" of END is ignored: the program starts at 1, not 0; a label named start sets it"}},
        {"start\tDAT\t#99999\n\tDAT\t300*300\n\tMOV\t#-40000, 1\n\tDAT\t-99999\n",
         {"1 : \"99999\" does not fit in 16 bits: its value is taken as 869F (-31073)",
          "2 : \"300*300\" does not fit in 16 bits: its value is taken as 5F90 (24464)",
          "3 : \"-40000\" does not fit in 16 bits: its value is taken as 63C0 (25536)",
          "4 : \"-99999\" does not fit in 16 bits: its value is taken as 7961 (31073)"}},
        {"start\tDAT\t#0\nmy_lbl\tDAT\t#1\n#mark\tDAT\t#2\n2nd\tDAT\t#3\n",
         {"2 : label \"my_lbl\" can never be used: a name in an operand is a letter followed by letters and digits",
          "3 : label \"#mark\" can never be used: a name in an operand is a letter followed by letters and digits",
          "4 : label \"2nd\" can never be used: a name in an operand is a letter followed by letters and digits"}},
        {"start\tDAT\t#0\naVeryLongLabelName\tJMP\taVeryLongLabelNa\n",
         {"2 : label \"aVeryLongLabelName\" is longer than 16 characters: only \"aVeryLongLabelNa\" is kept"}},
        // A colon ends a line, even in a comment or after a label: words after it in a comment are
        // a line of their own, and errors on the lines after it name the file's own line.
        {";strategy: fast\nstart:\tJMP\t#1\n\tDAT\t#0\n\tJMP\tnowhere\n",
         {"2 : \"fast\" is read as a line of its own: a colon ends a line, even in a comment, and cut line 1 of the "
          "file before it",
          "4 : this is the rest of line 2 of the file, after the label \"start\": a colon ends a line, even after a "
          "label",
          "6 : this is line 4 of the file: a colon ends a line, even in a comment or after a label, and the colons "
          "before put the line numbers 2 ahead"}},
        // Every colon of a comment, also in the lines that the first one made; words that assemble.
        {"start\tMOV\t0, 1\t; a: b: DAT 5\n",
         {"2 : \"b\" is read as a line of its own: a colon ends a line, even in a comment, and cut line 1 of the file "
          "before it",
          "3 : \"DAT 5\" is read as a line of its own: a colon ends a line, even in a comment, and cut line 1 of the "
          "file before it"}},
        // An opcode with a modifier: error 1 when indented, a label in the first column.
        {"start\tADD.AB\t#4, 3\n\tmov.i\t0, 1\nDAT.F\t#0\n",
         {"3 : label \"DAT.F\" can never be used: a name in an operand is a letter followed by letters and digits",
          "1 : \"ADD.AB\" is ADD with a modifier, and modifiers are not part of this dialect: only ADD is an opcode",
          "2 : \"mov.i\" is MOV with a modifier, and modifiers are not part of this dialect: only MOV is an opcode",
          "3 : \"DAT.F\" is DAT with a modifier, and modifiers are not part of this dialect: only DAT is an opcode",
          "3 : no opcode on the line: \"DAT.F\" is taken as a label and \"#0\" is ignored"}},
        // No slip: equates before use, one operand for DAT and SPL, END naming the start, numbers
        // that a word holds (read signed or unsigned), a label on its own line, a comment.
        {"n\tEQU\t5\nstart\tMOV\t#n, 1\n\tDAT\t#65535\n\tDAT\t-32768\n\tDAT\t#40000\nloop\n\tSPL\tloop ; x\n"
         "\tEND\tstart\n",
         {}},
        {"\tDAT\t#0\n\tEND\t0\n", {}},
        // A line that draws an error is reported by the error alone.
        {"start\tMOV\tfoo, 1\nbomb\tnowhere\n\tDAT\t1, 2, 3\n_x\tDAT\t#0\n\tEND\tfoo\n", {}},
        // Colons between statements, in an operand, or with nothing after them; words with a point
        // that are no mnemonic of this dialect, or that stand where an operand does.
        // A colon after a label or in a comment whose rest assembles as it reads: as real programs
        // of this dialect write them.
        {"start\tMOV\t0, 1 :\tJMP\tstart:\n\tEND\t; done: x\n", {}},
        {"start\tDAT\t#0 ; last:", {}},
        {";strategy Slow:; and steady\n;20:;May:;1990\nstart:\tMOV\t0, 1\nstep:\tEQU\t4\n\tJMP\tstart:\n", {}},
        {"start\tSLT.AB\t1, 2\n\tADD.Q\t1, 2\n\tJMP\tadd.ab\n\tEND\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        TempDir plain, warned;
        write_file(plain.file("p.rdc"), c.source);
        write_file(warned.file("p.rdc"), c.source);
        RunResult a = run(branta(), {"p"}, plain.path());
        RunResult w = run(branta(), {"p", "-w"}, warned.path());
        std::vector<std::string> want;
        for (const std::string& tail : c.warnings) want.push_back("Warning in P.RDC line " + tail);
        EXPECT_EQ(warnings_of(w.out), want) << w.out;
        EXPECT_EQ(warnings_of(a.out), std::vector<std::string>{});
        expect_same("console without the warnings", a.out, without_warnings(w.out));
        EXPECT_EQ(w.status, a.status);
        EXPECT_EQ(files_in(warned.path()), files_in(plain.path()));
    }
}

// Warnings are on when the second argument's second character is w or W; any other further
// argument is ignored as before.
TEST(BrantaWarnings, SecondArgumentTurnsThemOn) {
    const std::string source = "start\tDAT\t#0, #5\n";
    const std::string warning = "Warning in P.RDC line 1 : DAT takes one operand: \"#5\" is dropped\n";
    const struct { std::vector<std::string> args; bool on; } cases[] = {
        {{"p", "-w"}, true},  {{"p", "/W"}, true},  {{"p", "-warn"}, true}, {{"p", "xw"}, true},
        {{"p", "-w", "x"}, true}, {{"p"}, false},     {{"p", "w"}, false},    {{"p", "-x"}, false},
        {{"p", ""}, false},   {{"p", "ww"}, true},  {{"p", "-a", "-w"}, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_file(dir.file("p.rdc"), source);
        RunResult r = run(branta(), c.args, dir.path());
        std::string shown;
        for (const std::string& a : c.args) shown += "[" + a + "]";
        EXPECT_EQ(r.status, 0) << shown;
        EXPECT_EQ(r.out.find(warning) != std::string::npos, c.on) << shown << "\n" << r.out;
    }
}

}  // namespace

}  // namespace branta_e2e_test
