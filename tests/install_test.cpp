// The install tree, and the manual pages: clean for groff, and naming every message the programs print.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assembler/diagnostics.h"
#include "brant_version.h"
#include "testutil.h"

namespace install_test {

using namespace testutil;

namespace {

bool is_executable_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A manual page as the build made it from its template in man/.
std::string man_page(const std::string& name) { return std::string(MAN_DIR) + "/" + name; }

// Each line of `text` with its leading and trailing blanks removed.
std::vector<std::string> trimmed_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t first = line.find_first_not_of(' ');
        std::size_t last = line.find_last_not_of(' ');
        lines.push_back(first == std::string::npos ? "" : line.substr(first, last - first + 1));
    }
    return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const std::string& l : lines)
        if (l == wanted) return true;
    return false;
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// `text` with each decimal number that stands between `before` and `after` written as `placeholder`:
// number_as("record 3: opcode 12 is", "opcode ", " ", "n") gives "record 3: opcode n is".
std::string number_as(std::string text, const std::string& before, const std::string& after,
                      const std::string& placeholder) {
    for (std::size_t at = text.find(before); at != std::string::npos; at = text.find(before, at + 1)) {
        std::size_t digits = at + before.size(), end = digits;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        if (end > digits && text.compare(end, after.size(), after) == 0) text.replace(digits, end - digits, placeholder);
    }
    return text;
}

// Installs this build tree under a fresh prefix once for all the tests that look at it.
class InstallTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = new TempDir;
        install_ = run(CMAKE_EXE, {"--install", BUILD_DIR, "--prefix", prefix_->path()}, prefix_->path());
    }
    static void TearDownTestSuite() {
        delete prefix_;
        prefix_ = nullptr;
    }
    void SetUp() override { ASSERT_EQ(install_.status, 0) << install_.out << install_.err; }
    static std::string installed(const std::string& rel) { return prefix_->path() + "/" + rel; }

    static TempDir* prefix_;
    static RunResult install_;
};

TempDir* InstallTree::prefix_ = nullptr;
RunResult InstallTree::install_;

TEST_F(InstallTree, HoldsProgramsPagesAndDocumentation) {
    // The programs are installed stripped: smaller than the ones built, which carry their symbols.
    for (const auto& [name, built] : {std::pair{"branta", branta()}, {"brantd", brantd()}, {"brantm", brantm()}}) {
        std::string copy = installed(std::string("bin/") + name);
        EXPECT_TRUE(is_executable_file(copy)) << copy;
        EXPECT_LT(read_file(copy).size(), read_file(built).size()) << copy;
    }
    // The licence in Debian's machine-readable form, its text the one of LICENSE.
    const std::string copyright = read_file(installed("share/doc/branta/copyright"));
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    EXPECT_NE(copyright.find("\nLicense: Expat\n Permission is hereby granted"), std::string::npos) << copyright;
    std::string license_text;
    for (const std::string& line : lines_of(copyright.substr(copyright.find("\nLicense: Expat\n") + 16)))
        license_text += (line == " ." ? "" : line.substr(1)) + "\n";
    const std::string license = read_file(source_dir() + "/LICENSE");
    EXPECT_EQ(license.substr(license.find("Permission is hereby granted")), license_text);
    const std::size_t holder = license.find("Copyright (c) ") + 14;
    EXPECT_NE(copyright.find("\nCopyright: " + license.substr(holder, license.find('\n', holder) - holder) + "\n"),
              std::string::npos)
        << copyright;
    for (const char* page : {"branta.1", "brantd.1", "brantm.1"}) {
        std::string copy = installed(std::string("share/man/man1/") + page);
        EXPECT_EQ(read_file(copy), read_file(man_page(page))) << copy;
        EXPECT_FALSE(read_file(copy).empty()) << copy;
    }
    EXPECT_EQ(read_file(installed("share/doc/branta/README.md")), read_file(source_dir() + "/README.md"));
    auto examples = files_in(source_dir() + "/examples");
    EXPECT_FALSE(examples.empty());
    EXPECT_EQ(files_in(installed("share/doc/branta/examples")), examples);
}

// The installed programs are the working ones: they assemble an installed example and read it back
// exactly as the programs of the build tree do.
TEST_F(InstallTree, InstalledProgramsAssembleAnExample) {
    RunResult help = run(installed("bin/branta"), {"?"}, prefix_->path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, run(branta(), {"?"}, prefix_->path()).out);

    auto examples = files_in(installed("share/doc/branta/examples"));
    ASSERT_FALSE(examples.empty());
    const std::string& name = examples.begin()->first;
    TempDir mine, theirs;
    write_file(mine.file(name), examples.begin()->second);
    write_file(theirs.file(name), examples.begin()->second);
    RunResult a1 = run(installed("bin/branta"), {name}, mine.path());
    RunResult a2 = run(branta(), {name}, theirs.path());
    EXPECT_EQ(a1.status, a2.status);
    EXPECT_EQ(a1.out, a2.out);
    EXPECT_EQ(files_in(mine.path()), files_in(theirs.path()));
    std::string stem = name.substr(0, name.find('.'));
    RunResult d1 = run(installed("bin/brantd"), {stem, "-a"}, mine.path());
    EXPECT_EQ(d1.status, 0);
    EXPECT_EQ(d1.out, run(brantd(), {stem, "-a"}, theirs.path()).out);
    EXPECT_FALSE(d1.out.empty());
    RunResult m1 = run(installed("bin/brantm"), {"-k", "-r", "3", "-f", stem, stem}, mine.path());
    EXPECT_EQ(m1.status, 0) << m1.err;
    EXPECT_EQ(m1.out, run(brantm(), {"-k", "-r", "3", "-f", stem, stem}, theirs.path()).out);
    EXPECT_FALSE(m1.out.empty());
}

// A program of the library's user, in `dir` with the two examples it battles: its output is what
// brantm prints for the same battle.
void write_library_user(const TempDir& dir) {
    write_file(dir.file("imp.rdc"), read_file(source_dir() + "/examples/imp.rdc"));
    write_file(dir.file("bomber.rdc"), read_file(source_dir() + "/examples/bomber.rdc"));
    write_file(dir.file("use.cpp"),
               "#include <brant/brant.h>\n"
               "#include <cstdio>\n"
               "int main() {\n"
               "    brant::api::Settings s;\n"
               "    s.rounds = 12;\n"
               "    s.seed = 5;\n"
               "    auto r = brant::api::battle({brant::api::load(\"bomber.rdc\"), brant::api::load(\"imp\")}, s);\n"
               "    for (std::size_t p = 0; p < 2; ++p) std::printf(\"%llu %llu\\n\", (unsigned long long)r.wins[p],\n"
               "                                                 (unsigned long long)r.ties[p]);\n"
               "}\n");
}

void expect_battles_as_brantm(const TempDir& dir, const std::string& program) {
    RunResult used = run(program, {}, dir.path());
    EXPECT_EQ(used.status, 0) << used.err;
    EXPECT_EQ(used.out, run(brantm(), {"-k", "-r", "12", "-g", "5", "bomber.rdc", "imp"}, dir.path()).out);
}

// The words of a line of flags, as a shell splits one without quotes.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string word;
    while (in >> word) out.push_back(word);
    return out;
}

// The folder of the installed archive, relative to the prefix ("" when there is none).
std::string installed_libdir(const std::string& prefix) {
    for (const char* dir : {"lib", "lib64", "lib/x86_64-linux-gnu"})
        if (files_in(prefix + "/" + dir).count("libbrant.a")) return dir;
    return "";
}

// The installed library builds a program with its header and archive alone, whose battle gives
// what brantm gives; the installed Python module, where one is built, imports from its folder.
TEST_F(InstallTree, LibraryAndModuleWork) {
    EXPECT_EQ(read_file(installed("include/brant/brant.h")), read_file(source_dir() + "/mars/api/brant.h"));
    const std::string libdir = installed_libdir(prefix_->path());
    ASSERT_FALSE(libdir.empty()) << "no libbrant.a under " << prefix_->path();
    const std::string archive = installed(libdir + "/libbrant.a");
    if (*GXX_SKIP) GTEST_SKIP() << GXX_SKIP;
    const std::string compiler = GXX_EXE;
    TempDir dir;
    write_library_user(dir);
    std::vector<std::string> args = {"-std=c++20", "-I" + installed("include"), "use.cpp", archive, "-pthread", "-o", "use"};
    if (!std::string(LIBRARY_USER_FLAGS).empty()) args.push_back(LIBRARY_USER_FLAGS);
    RunResult built = run(compiler, args, dir.path());
    ASSERT_EQ(built.status, 0) << built.err;
    expect_battles_as_brantm(dir, dir.file("use"));

    const std::string modules = installed(PYTHON_MODULE_DIR);
    bool module = false;
    for (const auto& [name, bytes] : files_in(modules)) module = module || name.rfind("brant.", 0) == 0;
    if (*MODULE_SKIP) GTEST_SKIP() << MODULE_SKIP;
    ASSERT_TRUE(module) << "no module brant.* in " << modules;
    EXPECT_EQ(read_file(modules + "/brant.pyi"), read_file(source_dir() + "/mars/api/brant.pyi"));
    RunResult imported = run("/usr/bin/env", {"PYTHONPATH=" + modules, PYTHON_EXE, "-c",
                                              "import brant; print(brant.battle([brant.load('imp')] * 2, rounds=2).ties)"},
                             dir.path());
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "[2, 2]\n");
}

// A CMake project finds the installed library with find_package(brant), at this version, and
// links its imported target brant::brant, which brings the header's folder and the threads.
TEST_F(InstallTree, LibraryThroughFindPackage) {
    TempDir dir;
    write_library_user(dir);
    write_file(dir.file("CMakeLists.txt"),
               "cmake_minimum_required(VERSION 3.20)\n"
               "project(use LANGUAGES CXX)\n"
               "find_package(brant " BRANT_VERSION " EXACT REQUIRED CONFIG)\n"
               "add_executable(use use.cpp)\n"
               "target_link_libraries(use PRIVATE brant::brant)\n");
    std::vector<std::string> configure = {"-S", dir.path(), "-B", dir.file("build"), "-DCMAKE_PREFIX_PATH=" + prefix_->path()};
    if (!std::string(LIBRARY_USER_FLAGS).empty()) {
        configure.push_back("-DCMAKE_CXX_FLAGS=" LIBRARY_USER_FLAGS);
        configure.push_back("-DCMAKE_EXE_LINKER_FLAGS=" LIBRARY_USER_FLAGS);
    }
    RunResult configured = run(CMAKE_EXE, configure, dir.path());
    ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
    RunResult built = run(CMAKE_EXE, {"--build", dir.file("build")}, dir.path());
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    expect_battles_as_brantm(dir, dir.file("build/use"));
}

// pkg-config describes the installed library from brant.pc, wherever the tree was installed: its
// version, and the flags that compile and link a program with it.
TEST_F(InstallTree, LibraryThroughPkgConfig) {
    if (*PKGCONFIG_SKIP) GTEST_SKIP() << PKGCONFIG_SKIP;
    if (*GXX_SKIP) GTEST_SKIP() << GXX_SKIP;
    const std::string pkg_config = PKGCONFIG_EXE;
    const std::string compiler = GXX_EXE;
    const std::string libdir = installed_libdir(prefix_->path());
    ASSERT_FALSE(libdir.empty()) << "no libbrant.a under " << prefix_->path();
    // Only the installed tree's brant.pc, none of the system's.
    TempDir dir;
    auto ask = [&](const std::string& question) {
        return run("/usr/bin/env", {"PKG_CONFIG_LIBDIR=" + installed(libdir + "/pkgconfig"), pkg_config, question, "brant"},
                   dir.path());
    };
    RunResult version = ask("--modversion");
    ASSERT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, BRANT_VERSION "\n");
    RunResult cflags = ask("--cflags"), libs = ask("--libs");
    ASSERT_EQ(cflags.status, 0) << cflags.err;
    ASSERT_EQ(libs.status, 0) << libs.err;
    // The flags name the installed folders, not the ones the build was configured for.
    EXPECT_NE(cflags.out.find(prefix_->path()), std::string::npos) << cflags.out;
    EXPECT_NE(libs.out.find(prefix_->path()), std::string::npos) << libs.out;
    write_library_user(dir);
    std::vector<std::string> args = {"-std=c++20"};
    for (const std::string& flag : words(cflags.out)) args.push_back(flag);
    for (const char* arg : {"use.cpp", "-o", "use"}) args.push_back(arg);
    for (const std::string& flag : words(libs.out)) args.push_back(flag);
    if (!std::string(LIBRARY_USER_FLAGS).empty()) args.push_back(LIBRARY_USER_FLAGS);
    RunResult built = run(compiler, args, dir.path());
    ASSERT_EQ(built.status, 0) << built.err;
    expect_battles_as_brantm(dir, dir.file("use"));
}

// Installed under the prefix it was configured for, the module lands in a folder that the python3
// it is built for searches, wherever that Python searches under the prefix at all.
TEST_F(InstallTree, ModuleGoesWhereThePrefixsPythonLooks) {
    if (std::string(PYTHON_EXE).empty()) GTEST_SKIP() << "no Python module was built";
    TempDir dir;
    RunResult path = run("/usr/bin/env", {"-u", "PYTHONPATH", PYTHON_EXE, "-c", "import sys; print('\\n'.join(sys.path))"},
                         dir.path());
    ASSERT_EQ(path.status, 0) << path.err;
    const std::string prefix = INSTALL_PREFIX;
    bool looks = false;
    for (const std::string& entry : lines_of(path.out)) looks = looks || entry.rfind(prefix + "/", 0) == 0;
    if (!looks) GTEST_SKIP() << PYTHON_EXE << " looks for modules nowhere under " << prefix;
    EXPECT_TRUE(has_line(lines_of(path.out), prefix + "/" + PYTHON_MODULE_DIR))
        << prefix << "/" << PYTHON_MODULE_DIR << " is not on the path of " << PYTHON_EXE << ":\n"
        << path.out;
}

class ManualPages : public ::testing::Test {
protected:
    void SetUp() override {
        if (*GROFF_SKIP) GTEST_SKIP() << GROFF_SKIP;
        groff_ = GROFF_EXE;
    }
    // The page as plain text, each paragraph and each tag on one line, without hyphenation.
    std::vector<std::string> rendered(const std::string& page) {
        RunResult r = run(groff_, {"-man", "-Tascii", "-rLL=2000n", "-rHY=0", "-P-cbou", man_page(page)},
                          source_dir());
        EXPECT_EQ(r.status, 0) << r.err;
        return trimmed_lines(r.out);
    }
    std::string groff_;
};

// Each page's footer names its program with the version that the programs print.
TEST_F(ManualPages, FootersCarryTheVersion) {
    for (const char* program : {"branta", "brantd", "brantm"}) {
        std::vector<std::string> page = rendered(std::string(program) + ".1");
        while (!page.empty() && page.back().empty()) page.pop_back();
        ASSERT_FALSE(page.empty()) << program;
        EXPECT_EQ(page.back().rfind(std::string(program) + " " BRANT_VERSION " ", 0), 0u) << page.back();
    }
}

// Every option that brantm --help lists has its entry in the page.
TEST_F(ManualPages, BrantmPageHasEveryOptionOfItsUsage) {
    std::vector<std::string> page = rendered("brantm.1");
    TempDir dir;
    RunResult help = run(brantm(), {"--help"}, dir.path());
    int options = 0;
    for (const std::string& line : lines_of(help.out)) {
        if (line.rfind("  -", 0) != 0) continue;
        std::string option = line.substr(2, line.find(' ', 2) - 2);
        bool found = false;
        for (const std::string& l : page) found = found || l == option || l.rfind(option + " ", 0) == 0;
        EXPECT_TRUE(found) << option << " is not in the manual page";
        ++options;
    }
    EXPECT_GT(options, 0) << help.out;
}

TEST_F(ManualPages, GroffReportsNothing) {
    for (const char* page : {"branta.1", "brantd.1", "brantm.1"}) {
        RunResult r = run(groff_, {"-man", "-ww", "-z", man_page(page)}, source_dir());
        EXPECT_EQ(r.status, 0) << page;
        EXPECT_EQ(r.err, "") << page;
        EXPECT_EQ(r.out, "") << page;
    }
}

// Every entry of the error table, under its number.
TEST_F(ManualPages, BrantaListsEveryErrorMessage) {
    std::vector<std::string> lines = rendered("branta.1");
    for (int n = 0; n < 13; ++n) {
        std::string head = std::to_string(n);
        head.resize(5, ' ');
        head += brant::errormsg[n];
        head += " -- ";
        bool found = false;
        for (const std::string& l : lines) found = found || l.compare(0, head.size(), head) == 0;
        EXPECT_TRUE(found) << "error " << n << " is not described as \"" << head << "...\"";
    }
}

// The help text's format line, and each instruction, directive and addressing mode it lists with its
// meaning, appear in the page's description of the source syntax.
TEST_F(ManualPages, BrantaDescribesTheHelpTextSyntax) {
    std::string page;
    for (const std::string& line : rendered("branta.1")) {
        std::stringstream words(line);
        for (std::string w; words >> w;) page += w + " ";
    }
    TempDir dir;
    RunResult help = run(branta(), {"?"}, dir.path());
    int entries = 0;
    for (const std::string& line : trimmed_lines(help.out)) {
        std::size_t tab = line.find('\t', 1);
        if (line.empty() || line[0] != '\t' || tab == std::string::npos) continue;
        // "\tDAT b\t\tIllegal opcode, provides data" reads "DAT b Illegal opcode, provides data".
        std::string entry;
        std::stringstream words(line);
        for (std::string w; words >> w;) entry += w + " ";
        ++entries;
        EXPECT_NE(page.find(entry.substr(0, entry.size() - 1)), std::string::npos) << "help line: " << entry;
    }
    EXPECT_EQ(entries, 15) << help.out;  // eleven instructions and directives, four modes
    EXPECT_NE(page.find("(label) <OPC> (<m><opr>) (<m><opr>) (; comment)"), std::string::npos);
    EXPECT_NE(page.find("CMP a b"), std::string::npos);
}

struct MessageCase {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes; "/dev/full" makes a link to it
    std::vector<std::string> dirs;                           // directories to make
    bool stdout_full;                                        // standard output goes to /dev/full
    std::string named;                                       // the name in the message, replaced by
    std::string placeholder;                                 // the placeholder that the page shows
};

void prepare(const TempDir& dir, const MessageCase& c) {
    for (const auto& [name, bytes] : c.files) {
        if (bytes == "/dev/full")
            ASSERT_EQ(::symlink("/dev/full", dir.file(name).c_str()), 0);
        else
            write_file(dir.file(name), bytes);
    }
    for (const std::string& d : c.dirs) ASSERT_EQ(::mkdir(dir.file(d).c_str(), 0755), 0);
}

// Provokes each message of a program and looks for its last line of output, with the file name
// generalised, as a line of the manual page.
void expect_documented(const std::vector<std::string>& page, const std::string& exe,
                       const std::vector<MessageCase>& cases) {
    for (const MessageCase& c : cases) {
        TempDir dir;
        prepare(dir, c);
        RunResult r = run(exe, c.args, dir.path(), c.stdout_full ? "/dev/full" : "");
        EXPECT_EQ(r.status, 20) << c.what;
        std::string text = c.stdout_full ? r.err : r.out;
        ASSERT_FALSE(text.empty()) << c.what;
        text.pop_back();  // the last newline
        std::string last = text.substr(text.rfind('\n') + 1);
        if (!c.named.empty()) last = replace_all(last, c.named, c.placeholder);
        EXPECT_TRUE(has_line(page, last)) << c.what << ": \"" << last << "\" is not in the manual page";
    }
}

TEST_F(ManualPages, BrantaDescribesEveryConsoleMessage) {
    const std::string src = "start\tMOV\t0, 1\n\tEND\n";
    std::vector<MessageCase> cases = {
        {"no argument", {}, {}, {}, false, "", ""},
        {"long argument", {"abcdefghijklm"}, {}, {}, false, "abcdefghijklm", "name"},
        {"missing source", {"nosuch"}, {}, {}, false, "NOSUCH.RDC", "NAME"},
        {"source overwritten", {"prog.mrs"}, {{"prog.mrs", src}}, {}, false, "PROG.MRS", "NAME"},
        {"object not opened", {"prog"}, {{"prog.rdc", src}}, {"PROG.MRS"}, false, "PROG.MRS", "NAME"},
        {"listing not opened", {"prog"}, {{"prog.rdc", src}}, {"PROG.LST"}, false, "PROG.LST", "NAME"},
        {"object not written", {"prog"}, {{"prog.rdc", src}, {"PROG.MRS", "/dev/full"}}, {}, false, "PROG.MRS",
         "NAME"},
        {"listing not written", {"prog"}, {{"prog.rdc", src}, {"PROG.LST", "/dev/full"}}, {}, false, "PROG.LST",
         "NAME"},
        {"console lost", {"prog"}, {{"prog.rdc", src}}, {}, true, "", ""},
    };
    std::vector<std::string> page = rendered("branta.1");
    expect_documented(page, branta(), cases);

    // The lines of a run: an END with an undefined operand draws error 2 and its note, and leaves no
    // start label and no code, for both warnings.
    TempDir dir;
    write_file(dir.file("prog.rdc"), "\tEND\tfoo\n");
    RunResult r = run(branta(), {"prog"}, dir.path());
    int warnings = 0;
    for (const std::string& line : trimmed_lines(r.out)) {
        if (line.rfind("Warning: ", 0) != 0) continue;
        ++warnings;
        EXPECT_TRUE(has_line(page, line)) << line;
    }
    EXPECT_EQ(warnings, 2) << r.out;
    EXPECT_TRUE(has_line(page, r.out.substr(0, r.out.find('\n')))) << "the title line";
    EXPECT_TRUE(has_line(page, "Pass 1, Pass 2"));
    EXPECT_NE(r.out.find("\"foo\" not evaluated.\n"), std::string::npos) << r.out;
    EXPECT_TRUE(has_line(page, "\"text\" not evaluated."));

    // Every warning of -w, provoked by its line of a source, as the page shows it; those about
    // labels come in the first pass.
    const struct { const char* line; const char* message; const char* shown; } warnings_of[] = {
        {"my_lbl\tDAT\t1",
         "label \"my_lbl\" can never be used: a name in an operand is a letter followed by letters and digits",
         "label \"word\" can never be used: a name in an operand is a letter followed by letters and digits"},
        {"aVeryLongLabelName\tDAT\t1",
         "label \"aVeryLongLabelName\" is longer than 16 characters: only \"aVeryLongLabelNa\" is kept",
         "label \"word\" is longer than 16 characters: only \"first16\" is kept"},
        {"bomb\t#0", "no opcode on the line: \"bomb\" is taken as a label and \"#0\" is ignored",
         "no opcode on the line: \"word\" is taken as a label and \"operand\" is ignored"},
        {"\t@1\t2", "no opcode on the line: \"@1\" is ignored", "no opcode on the line: \"operand\" is ignored"},
        {"start\tMOV\t#n, 1",
         "equate \"N\" is used before its EQU line gives it a value: it stands for 3 here, the location of that line",
         "equate \"NAME\" is used before its EQU line gives it a value: it stands for n here, the location of that "
         "line"},
        {"n\tEQU\t50", nullptr, nullptr},
        {"\tDAT\t#0, #5", "DAT takes one operand: \"#5\" is dropped", "DAT takes one operand: \"operand\" is dropped"},
        {"\tSPL\t2, 7", "SPL takes one operand: \"7\" is dropped", "SPL takes one operand: \"operand\" is dropped"},
        {"\tDAT\t#99999", "\"99999\" does not fit in 16 bits: its value is taken as 869F (-31073)",
         "\"expression\" does not fit in 16 bits: its value is taken as hhhh (n)"},
        {"\tADD.AB\t#4, 3",
         "\"ADD.AB\" is ADD with a modifier, and modifiers are not part of this dialect: only ADD is an opcode",
         "\"word\" is OPC with a modifier, and modifiers are not part of this dialect: only OPC is an opcode"},
        {"\tJMP\t0 ; note: x",
         "\"x\" is read as a line of its own: a colon ends a line, even in a comment, and cut line 11 of the file "
         "before it",
         "\"text\" is read as a line of its own: a colon ends a line, even in a comment, and cut line f of the file "
         "before it"},
        {"here:\tJMP\t#1",
         "this is the rest of line 12 of the file, after the label \"here\": a colon ends a line, even after a label",
         "this is the rest of line f of the file, after the label \"word\": a colon ends a line, even after a label"},
        {"\tJMP\tnowhere",
         "this is line 13 of the file: a colon ends a line, even in a comment or after a label, and the colons "
         "before put the line numbers 2 ahead",
         "this is line f of the file: a colon ends a line, even in a comment or after a label, and the colons "
         "before put the line numbers k ahead"},
        {"\tEND\t0", "the operand \"0\" of END is ignored: the program starts at 2, not 0; a label named start sets it",
         "the operand \"operand\" of END is ignored: the program starts at s, not n; a label named start sets it"},
    };
    std::string source, want;
    int number = 0;
    for (const auto& w : warnings_of) {
        source += std::string(w.line) + "\n";
        // A colon ends a line: the warning is on the last line that the source line makes.
        number += 1 + static_cast<int>(std::count(w.line, w.line + std::strlen(w.line), ':'));
        if (!w.message) continue;
        want += "Warning in PROG.RDC line " + std::to_string(number) + " : " + w.message + "\n";
        EXPECT_TRUE(has_line(page, w.shown)) << "\"" << w.shown << "\" is not in the manual page";
    }
    write_file(dir.file("prog.rdc"), source);
    r = run(branta(), {"prog", "-w"}, dir.path());
    std::string got;
    for (const std::string& line : lines_of(r.out))
        if (line.rfind("Warning in ", 0) == 0) got += line + "\n";
    EXPECT_EQ(got, want) << r.out;
    EXPECT_TRUE(has_line(page, "Warning in NAME line l : message"));
}

TEST_F(ManualPages, BrantdDescribesEveryConsoleMessage) {
    std::vector<MessageCase> cases = {
        {"no argument", {}, {}, {}, false, "", ""},
        {"missing object", {"nosuch"}, {}, {}, false, "nosuch.mrs", "name"},
        {"a directory", {"dir.mrs"}, {}, {"dir.mrs"}, false, "dir.mrs", "name"},
        {"output lost", {"prog"}, {{"prog.mrs", std::string(2 + 6 * 3, '\0')}}, {}, true, "", ""},
    };
    std::vector<std::string> page = rendered("brantd.1");
    expect_documented(page, brantd(), cases);
    TempDir dir;
    RunResult usage = run(brantd(), {}, dir.path());
    for (const std::string& line : trimmed_lines(usage.out)) EXPECT_TRUE(has_line(page, line)) << line;

    // The objects that -l refuses, with the record and the number in the message shown as the
    // page names them.
    const std::string good(2 + 6, '\0');
    const std::string refused[] = {
        std::string(1, '\0'),                    good + std::string(3, '\0'),
        good + std::string("\x0C\x11\0\0\0\0", 6), good + std::string("\x01\x51\0\0\0\0", 6),
        good + std::string("\x01\x17\0\0\0\0", 6),
    };
    for (const std::string& object : refused) {
        write_file(dir.file("prog.mrs"), object);
        RunResult r = run(brantd(), {"prog", "-l"}, dir.path());
        EXPECT_EQ(r.status, 20) << r.err;
        std::string line = r.err.substr(0, r.err.find('\n'));
        line = replace_all(line, "prog.mrs", "name");
        line = number_as(line, "record ", "", "k");
        line = number_as(line, "opcode ", " ", "n");
        line = number_as(line, "mode ", " ", "n");
        line = number_as(line, ", ", " of 6", "n");
        EXPECT_TRUE(has_line(page, line)) << "\"" << line << "\" is not in the manual page";
    }

    // The hint for a source given in place of its object.
    write_file(dir.file("prog.rdc"), "\tJMP\t0\n");
    RunResult hinted = run(brantd(), {"prog.rdc"}, dir.path());
    ASSERT_NE(hinted.err, "");
    std::string hint = replace_all(hinted.err.substr(0, hinted.err.find('\n')), "prog.rdc", "name");
    EXPECT_TRUE(has_line(page, hint)) << "\"" << hint << "\" is not in the manual page";
}

// The messages that name no file or number stand in the page as the program writes them, and
// so does the usage text.
TEST_F(ManualPages, BrantmDescribesItsFixedMessages) {
    std::vector<std::string> page = rendered("brantm.1");
    TempDir dir;
    write_file(dir.file("p.mrs"), std::string("\0\0\x01\x11\0\0\x01\0", 8));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-k"}, std::vector<std::string>{"-f", "-g", "1", "p", "p"},
          std::vector<std::string>{"-8", "--rules", "86", "p"}, std::vector<std::string>{"p", "--rules"}}) {
        RunResult r = run(brantm(), args, dir.path());
        EXPECT_EQ(r.status, 20);
        std::string first = r.err.substr(0, r.err.find('\n'));
        EXPECT_TRUE(has_line(page, first)) << first;
    }
    RunResult lost = run(brantm(), {"p"}, dir.path(), "/dev/full");
    EXPECT_TRUE(has_line(page, lost.err.substr(0, lost.err.find('\n')))) << lost.err;
    RunResult usage = run(brantm(), {"--help"}, dir.path());
    std::vector<std::string> lines = trimmed_lines(usage.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(has_line(page, lines[0])) << lines[0];
    EXPECT_TRUE(has_line(page, lines[1])) << lines[1];
    // Without arguments, the short usage alone on standard error.
    RunResult none = run(brantm(), {}, dir.path());
    EXPECT_TRUE(has_line(page, none.err.substr(0, none.err.find('\n')))) << none.err;
}

}  // namespace

}  // namespace install_test
