// Catalogue of bad input: for every kind of hostile file or surrounding, the exit status, the
// console text and the files that each program leaves behind.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/readfile.h"
#include "testutil.h"

namespace badinput_test {

using namespace testutil;

namespace {

using Files = std::map<std::string, std::string>;

const std::string kBanner = "BRANTA Redcode assembler, version 1.1\n\n";
const std::string kListingHeader = kBanner + "line  addr  o A-oper B-oper label   opcode  operands\n\n";
const std::string kNoStart = "Warning: no start indicator, first instruction word assumed\n";
const std::string kNoCode = "Warning: no code was assembled - program length is zero\n";
constexpr uid_t kNobody = 65534;

// What a row runs: a program, its arguments, where its standard output goes.
struct Invocation {
    std::string exe;
    std::vector<std::string> args;
    std::string stdout_path;    // empty: standard output is captured
    bool unprivileged = false;  // run as user nobody when the suite runs as root
    std::vector<int> closed;    // standard descriptors closed at the start
    long file_size_limit = -1;  // in bytes
    long descriptor_limit = -1;
    long address_space_limit = -1;  // in bytes
    // Called while the program runs (to send a signal, to start a second run), with the run's
    // directory, the number of entries it held before the run, and the program's process.
    std::function<void(const std::string& dir, std::size_t entries, pid_t)> meanwhile = nullptr;
    std::string skip;           // why the row cannot run here, if it cannot
};

struct Row {
    std::string name;
    std::function<Invocation(const TempDir&)> setup;  // writes the inputs into the directory
    int status;
    std::string out;  // standard output, exactly (unless `check_out` is given)
    std::string err;  // standard error, exactly
    // The regular files in the directory afterwards, given those before the run.
    std::function<void(const Files& before, const Files& after)> check_files;
    std::function<void(const std::string& out)> check_out = nullptr;
};

std::string fmt(const char* f, long a, long b = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

std::string closing(long lines, int errors) {
    return "\n" + std::to_string(lines) + (lines == 1 ? " line " : " lines ") + "assembled : " +
           std::to_string(errors) + (errors == 1 ? " error \n" : " errors\n");
}

// Deterministic noise, the same on every run.
std::string noise(std::size_t n, uint32_t seed) {
    std::string s(n, '\0');
    for (char& c : s) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 23);
    }
    return s;
}

std::string end_blocks(unsigned code_size, unsigned start, bool assumed, int symbols, const std::string& table) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "\n\nCode size     = %4Xh location%c\nStart address = %4Xh relative%s\n", code_size,
                  code_size == 1 ? ' ' : 's', start, assumed ? " (assumed)" : "");
    std::string s = buf;
    std::snprintf(buf, sizeof buf, "Efficiency    =  %3d%% of stack space used\n", symbols * 100 / 64);
    s += buf;
    if (symbols) s += "\nSymbol Table:\n\n" + table;
    return s;
}

// A source that assembles cleanly, with the files it gives.
const std::string kGoodSource = "start\tMOV\t0, 1\n\tJMP\t-1\n";
const std::string kGoodObject = bytes({0, 0, 1, 0x11, 0, 0, 1, 0, 4, 0x10, 0xFF, 0xFF, 0, 0});
const std::string kGoodListing = kListingHeader +
                                 "   1  0000  1 1-0000 1-0001 start   MOV     0, 1\n"
                                 "   2  0001  4 1-FFFF 0-0000         JMP     -1\n" +
                                 end_blocks(2, 0, false, 1, "start            = 0000    \n");
const std::string kGoodConsole = kBanner + "Pass 1\nPass 2\n" + closing(2, 0);

Invocation call(const std::string& exe, const std::vector<std::string>& args, const std::string& stdout_path = "") {
    Invocation inv;
    inv.exe = exe;
    inv.args = args;
    inv.stdout_path = stdout_path;
    return inv;
}

Invocation branta_in(const TempDir& dir, const std::string& name, const std::string& source,
                     const std::vector<std::string>& args) {
    write_file(dir.file(name), source);
    return call(branta(), args);
}

Invocation brantd_on(const TempDir& dir, const std::string& name, const std::string& object,
                     const std::vector<std::string>& args) {
    write_file(dir.file(name), object);
    return call(brantd(), args);
}

// Writes the source and, as left by an earlier run, old outputs NAME.MRS and NAME.LST.
Invocation with_old_outputs(const TempDir& dir, const std::string& name, const std::string& source,
                            const std::vector<std::string>& args, const std::string& outputs = "P") {
    write_file(dir.file(outputs + ".MRS"), "old object");
    write_file(dir.file(outputs + ".LST"), "old listing");
    return branta_in(dir, name, source, args);
}

std::string many_lines(const std::string& line, int n) {
    std::string s;
    s.reserve(line.size() * n);
    for (int i = 0; i < n; ++i) s += line;
    return s;
}

void replace_by_directory(const TempDir& d, const std::string& name) {
    ::unlink(d.file(name).c_str());
    EXPECT_EQ(::mkdir(d.file(name).c_str(), 0755), 0);
}

void replace_by_link(const TempDir& d, const std::string& name, const std::string& target) {
    ::unlink(d.file(name).c_str());
    EXPECT_EQ(::symlink(target.c_str(), d.file(name).c_str()), 0);
}

void replace_by_fifo(const TempDir& d, const std::string& name) {
    ::unlink(d.file(name).c_str());
    EXPECT_EQ(::mkfifo(d.file(name).c_str(), 0644), 0);
}

std::size_t count_entries(const std::string& dir) {
    std::size_t n = 0;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}

// Waits, for at most ten seconds, until `dir` holds more than the `entries` it held before the
// run: the program has begun its new outputs.
void await_new_file(const std::string& dir, std::size_t entries) {
    for (int i = 0; i < 10000 && count_entries(dir) <= entries; ++i) ::usleep(1000);
}

// File checks.
void unchanged(const Files& before, const Files& after) { EXPECT_EQ(after, before); }

std::function<void(const Files&, const Files&)> written(Files outputs) {
    return [outputs](const Files& before, const Files& after) {
        Files want = before;
        for (const auto& [name, content] : outputs) want[name] = content;
        EXPECT_EQ(after.size(), want.size());
        for (const auto& [name, content] : want) {
            auto it = after.find(name);
            if (it == after.end()) {
                ADD_FAILURE() << name << " is missing";
            } else if (it->second != content) {
                ADD_FAILURE() << name << " differs: " << it->second.size() << " bytes, expected " << content.size();
            }
        }
    };
}

// The code size that a listing's summary states.
long listed_code_size(const std::string& listing) {
    std::size_t at = listing.rfind("Code size     = ");
    return at == std::string::npos ? -1 : std::strtol(listing.c_str() + at + 16, nullptr, 16);
}

// Console of a run cut off by garbage: reports of the known forms, error 7, the closing line.
void garbage_console(const std::string& out) {
    std::vector<std::string> lines = lines_of(out);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(out.substr(0, kBanner.size() + 7), kBanner + "Pass 1\n");
    int reports = 0;
    bool too_many = false;
    for (const std::string& l : lines) {
        if (l.rfind("Error ", 0) == 0) {
            ++reports;
            too_many = too_many || l.find(" : Too many errors") != std::string::npos;
        }
    }
    EXPECT_TRUE(too_many) << out;
    std::string tail = " assembled : " + std::to_string(reports) + " errors";
    EXPECT_EQ(lines.back().substr(lines.back().size() - std::min(lines.back().size(), tail.size())), tail) << out;
}

// --- Rows -----------------------------------------------------------------------------------

// A byte of 128..255 (or any byte of no character class) at the start, in the middle and at the
// end of labels, mnemonics and operands, after a mode character and in a comment.
std::string high_byte_source(char x) {
    std::string s = "%lab\tDAT\t1\nla%b\tDAT\t2\nlab%\tDAT\t3\n\t%MOV\t0, 1\n\tMO%V\t0, 1\n\tMOV\t%0, 1\n"
                    "\tMOV\t0%, 1\n\tMOV\t0, 1%\n\tDAT\t#%\n; comment % here\n";
    std::replace(s.begin(), s.end(), '%', x);
    return s;
}

Row high_byte_row(int b) {
    std::string x(1, static_cast<char>(b));
    auto err = [](int n, int line) {
        static const char* const msg[] = {"", "Invalid opcode", "Invalid expression or label not found",
                                          "Invalid addressing mode"};
        return "Error " + std::to_string(n) + " in HB.RDC line " + std::to_string(line) + " : " + msg[n] + "\n";
    };
    std::string out = kBanner + "Pass 1\n" + err(3, 1) + err(3, 4) + err(3, 6) + "Pass 2\n" + err(1, 4) + err(1, 5) +
                      err(2, 6) + "\"" + x + "0\" not evaluated.\n" + err(2, 7) + "\"0" + x + "\" not evaluated.\n" +
                      err(2, 8) + "\"1" + x + "\" not evaluated.\n" + err(2, 9) + "\"" + x + "\" not evaluated.\n" +
                      kNoStart + closing(10, 9);
    std::string listing = kListingHeader + "   1  0000  0 0-0000 1-0001 " + x + "lab    DAT     1\n" +
                          "   2  0001  0 0-0000 1-0002 la" + x + "b    DAT     2\n" +
                          "   3  0002  0 0-0000 1-0003 lab" + x + "    DAT     3\n" +
                          "   4                                " + x + "MOV    0, 1\n" +
                          "   5                                MO" + x + "V    0, 1\n" +
                          "   6                                MOV     " + x + "0, 1\n" +
                          "   7                                MOV     0" + x + ", 1\n" +
                          "   8                                MOV     0, 1" + x + "\n" +
                          "   9                                DAT     #" + x + "\n" +
                          "  10                        ; comment " + x + " here\n" +
                          end_blocks(7, 0, true, 3,
                                     "lab" + x + "             = 0002    la" + x + "b             = 0001   \n" + x +
                                         "lab             = 0000    \n");
    // Three DATs placed; four instructions counted whose lines drew reports.
    std::string object = bytes({0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0, 1, 0, 0, 3, 0}) + std::string(24, '\0');
    return {fmt("HighByte%02lX", b),
            [x](const TempDir& d) { return branta_in(d, "hb.rdc", high_byte_source(x[0]), {"hb"}); },
            10,
            out,
            "",
            written({{"HB.MRS", object}, {"HB.LST", listing}})};
}

// Object files of every length from 0 to 13 bytes: the start word 0, then the record
// MOV $52, @-32766 and part of the record DJN #5, <...; missing bytes count as -1.
const std::string kObjectBytes = bytes({0x00, 0x00, 0x01, 0x12, 0x34, 0x00, 0x02, 0x80, 0x07, 0x03, 0x05, 0x00, 0x09});
const char* const kShortObjectOutput[14] = {
    "",
    "",
    "",
    "0000  1 4-FEFF 4-FEFF   START:\tMOV\t?-257\t?-257\t\n",
    "0000  1 1-FEFF 2-FEFF   START:\tMOV\t-257\t@-257\t\n",
    "0000  1 1-FF34 2-FEFF   START:\tMOV\t-204\t@-257\t\n",
    "0000  1 1-0034 2-FEFF   START:\tMOV\t52\t@-257\t\n",
    "0000  1 1-0034 2-FF02   START:\tMOV\t52\t@-254\t\n",
    "0000  1 1-0034 2-8002   START:\tMOV\t52\t@-32766\t\n",
    "0000  1 1-0034 2-8002   START:\tMOV\t52\t@-32766\t\n0001  7 4-FEFF 4-FEFF   \tDJN\t?-257\t?-257\t\n",
    "0000  1 1-0034 2-8002   START:\tMOV\t52\t@-32766\t\n0001  7 0-FEFF 3-FEFF   \tDJN\t#-257\t<-257\t\n",
    "0000  1 1-0034 2-8002   START:\tMOV\t52\t@-32766\t\n0001  7 0-FF05 3-FEFF   \tDJN\t#-251\t<-257\t\n",
    "0000  1 1-0034 2-8002   START:\tMOV\t52\t@-32766\t\n0001  7 0-0005 3-FEFF   \tDJN\t#5\t<-257\t\n",
    "0000  1 1-0034 2-8002   START:\tMOV\t52\t@-32766\t\n0001  7 0-0005 3-FF09   \tDJN\t#5\t<-247\t\n",
};

// The same cut after each byte of start word 1, MOV $4660 @22136 and DJN <254 #3: a record cut
// short is shown as a whole line; a file without a whole start word shows nothing.
const std::string kStartOneBytes = bytes({0x01, 0x00, 0x01, 0x12, 0x34, 0x12, 0x78, 0x56,
                                          0x07, 0x30, 0xFE, 0x00, 0x03, 0x00});
const std::string kStartOneFirst = "0000  1 1-1234 2-5678   \tMOV\t4660\t@22136\t\n";
const std::string kStartOneOutput[15] = {
    "",
    "",
    "",
    "0000  1 4-FEFF 4-FEFF   \tMOV\t?-257\t?-257\t\n",
    "0000  1 1-FEFF 2-FEFF   \tMOV\t-257\t@-257\t\n",
    "0000  1 1-FF34 2-FEFF   \tMOV\t-204\t@-257\t\n",
    "0000  1 1-1234 2-FEFF   \tMOV\t4660\t@-257\t\n",
    "0000  1 1-1234 2-FF78   \tMOV\t4660\t@-136\t\n",
    kStartOneFirst,
    kStartOneFirst + "0001  7 4-FEFF 4-FEFF   START:\tDJN\t?-257\t?-257\t\n",
    kStartOneFirst + "0001  7 3-FEFF 0-FEFF   START:\tDJN\t<-257\t#-257\t\n",
    kStartOneFirst + "0001  7 3-FFFE 0-FEFF   START:\tDJN\t<-2\t#-257\t\n",
    kStartOneFirst + "0001  7 3-00FE 0-FEFF   START:\tDJN\t<254\t#-257\t\n",
    kStartOneFirst + "0001  7 3-00FE 0-FF03   START:\tDJN\t<254\t#-253\t\n",
    kStartOneFirst + "0001  7 3-00FE 0-0003   START:\tDJN\t<254\t#3\t\n",
};

Row short_object_row(const char* name, const std::string& object, const std::string& out, int n) {
    return {fmt(name, n),
            [object, n](const TempDir& d) { return brantd_on(d, "o.mrs", object.substr(0, n), {"o"}); },
            0,
            out,
            "",
            unchanged};
}

std::vector<Row> rows() {
    std::vector<Row> t;

    // Random bytes of every value as a source (but Ctrl-Z, which ends a source) and as an object file.
    t.push_back({"BinaryGarbageSource",
                 [](const TempDir& d) {
                     std::string garbage = noise(1 << 16, 7);
                     std::replace(garbage.begin(), garbage.end(), '\x1A', '\x1B');
                     return branta_in(d, "garbage.rdc", garbage, {"garbage"});
                 },
                 10, "", "",
                 [](const Files&, const Files& after) {
                     ASSERT_TRUE(after.count("GARBAGE.MRS") && after.count("GARBAGE.LST"));
                     const std::string& lst = after.at("GARBAGE.LST");
                     EXPECT_EQ(lst.substr(0, kListingHeader.size()), kListingHeader);
                     long size = listed_code_size(lst);
                     EXPECT_EQ(after.at("GARBAGE.MRS"), std::string(2 + 6 * size, '\0'));
                 },
                 garbage_console});
    t.push_back({"BinaryGarbageObject",
                 [](const TempDir& d) { return brantd_on(d, "garbage.mrs", noise(4099, 11), {"garbage"}); }, 0, "",
                 "", unchanged, [](const std::string& out) {
                     std::vector<std::string> lines = lines_of(out);
                     EXPECT_EQ(lines.size(), 683u);  // (4099 - 2) / 6 rounded up: the last record is cut short
                     for (const std::string& l : lines) EXPECT_EQ(l.substr(24).find('\t'), 0u) << l;
                 }});

    // NUL bytes end the text of a line but not the line: the line count goes on.
    t.push_back({"NulBytes",
                 [](const TempDir& d) {
                     static const char text[] = "start\tMOV\t0, 1\0junk\n\0\0\0\n\tDAT\t\0 5\n\tEND\n";
                     return branta_in(d, "nul.rdc", std::string(text, sizeof text - 1), {"nul"});
                 },
                 10, kBanner + "Pass 1\nPass 2\nError 8 in NUL.RDC line 3 : Too few operands\n" + closing(4, 1), "",
                 written({{"NUL.MRS", bytes({0, 0, 1, 0x11, 0, 0, 1, 0}) + std::string(6, '\0')},
                          {"NUL.LST", kListingHeader +
                                          "   1  0000  1 1-0000 1-0001 start   MOV     0, 1\n"
                                          "   2                        \n"
                                          "   3  0001  0 0-0000 0-0000         DAT     \n"
                                          "   4 (0000)                         END\n" +
                                          end_blocks(2, 0, false, 1, "start            = 0000    \n")}})});

    for (int b = 128; b <= 255; ++b) t.push_back(high_byte_row(b));

    // A line of 10 MB without a newline: its first 254 characters are assembled, once per pass.
    t.push_back({"TenMegabyteLine",
                 [](const TempDir& d) {
                     return branta_in(d, "big.rdc", "start\tDAT\t7\t;" + std::string(10 << 20, 'x'), {"big"});
                 },
                 10,
                 kBanner + "Pass 1\nError 0 in BIG.RDC line 1 : Line too long\nPass 2\n"
                           "Error 0 in BIG.RDC line 1 : Line too long\n" +
                     closing(1, 2),
                 "",
                 written({{"BIG.MRS", bytes({0, 0, 0, 1, 0, 0, 7, 0})},
                          {"BIG.LST", kListingHeader + "   1  0000  0 0-0000 1-0007 start   DAT     7       ;" +
                                          std::string(241, 'x') + "\n" +
                                          end_blocks(1, 0, false, 1, "start            = 0000    \n")}})});

    // A word of 100,000 characters as a label: the label keeps 16 of them; the next line is read.
    t.push_back({"HundredThousandCharacterWord",
                 [](const TempDir& d) {
                     return branta_in(d, "w.rdc", std::string(100000, 'a') + "\tDAT\t1\nstart\tDAT\t1\n", {"w"});
                 },
                 10,
                 kBanner + "Pass 1\nError 0 in W.RDC line 1 : Line too long\nPass 2\n"
                           "Error 0 in W.RDC line 1 : Line too long\n" +
                     closing(2, 2),
                 "",
                 written({{"W.MRS", bytes({0, 0, 0, 1, 0, 0, 1, 0})},
                          {"W.LST", kListingHeader + "   1                        " + std::string(254, 'a') + "\n" +
                                        "   2  0000  0 0-0000 1-0001 start   DAT     1\n" +
                                        end_blocks(1, 0, false, 2,
                                                   "aaaaaaaaaaaaaaaa = 0000    start            = 0000   \n")}})});

    // A term of 1,000 digits: the line is cut, and the operand (63 characters of it) has no value.
    t.push_back({"ThousandDigitTerm",
                 [](const TempDir& d) { return branta_in(d, "t.rdc", "\tDAT\t" + std::string(1000, '1') + "\n", {"t"}); },
                 10,
                 kBanner + "Pass 1\nError 0 in T.RDC line 1 : Line too long\nPass 2\n"
                           "Error 0 in T.RDC line 1 : Line too long\n"
                           "Error 2 in T.RDC line 1 : Invalid expression or label not found\n\"" +
                     std::string(63, '1') + "\" not evaluated.\n" + kNoStart + closing(1, 3),
                 "",
                 written({{"T.MRS", std::string(8, '\0')},
                          {"T.LST", kListingHeader + "   1                                DAT     " +
                                        std::string(249, '1') + "\n" + end_blocks(1, 0, true, 0, "")}})});

    // Within a line's room: a word longer than a word may be, and a term longer than a number may be.
    t.push_back({"LongWordAndTermWithinALine",
                 [](const TempDir& d) {
                     return branta_in(d, "lw.rdc",
                                      "start\tDAT\t" + std::string(200, '9') + "\n\tDAT\t1+" + std::string(40, '2') +
                                          "\n\tDAT\t" + std::string(31, '0') + "5\n",
                                      {"lw"});
                 },
                 10,
                 kBanner + "Pass 1\nPass 2\nError 2 in LW.RDC line 1 : Invalid expression or label not found\n\"" +
                     std::string(63, '9') + "\" not evaluated.\n" +
                     "Error 2 in LW.RDC line 2 : Invalid expression or label not found\n\"1+" + std::string(40, '2') +
                     "\" not evaluated.\n" +
                     "Error 2 in LW.RDC line 3 : Invalid expression or label not found\n\"" + std::string(31, '0') +
                     "5\" not evaluated.\n" + closing(3, 3),
                 "",
                 written({{"LW.MRS", std::string(2 + 18, '\0')},
                          {"LW.LST", kListingHeader + "   1                        start   DAT     " +
                                         std::string(200, '9') + "\n   2                                DAT     1+" +
                                         std::string(40, '2') + "\n   3                                DAT     " +
                                         std::string(31, '0') + "5\n" +
                                         end_blocks(3, 0, false, 1, "start            = 0000    \n")}})});

    // A million empty lines: each is listed; the last, before the end of the file, is not a line.
    t.push_back({"MillionEmptyLines",
                 [](const TempDir& d) { return branta_in(d, "e.rdc", std::string(1000000, '\n'), {"e"}); }, 0,
                 kBanner + "Pass 1\nPass 2\n" + kNoStart + kNoCode + closing(999999, 0), "",
                 [](const Files& before, const Files& after) {
                     std::string listing = kListingHeader;
                     listing.reserve(30 << 20);
                     char buf[32];
                     for (long k = 1; k <= 999999; ++k) {
                         int n = std::snprintf(buf, sizeof buf, "%4ld", k);
                         listing.append(buf, n);
                         listing.append(28 - n, ' ');
                         listing.push_back('\n');
                     }
                     listing += end_blocks(0, 0, true, 0, "");
                     written({{"E.MRS", bytes({0, 0})}, {"E.LST", listing}})(before, after);
                 }});

    // Locations are 16-bit: 65,535 instructions are the most a program may have. One more is
    // refused in the first pass, before anything is written, and the old outputs stay.
    t.push_back({"MostInstructions",
                 [](const TempDir& d) { return branta_in(d, "many.rdc", many_lines("\tDAT\t1\n", 65535), {"many"}); },
                 0, kBanner + "Pass 1\nPass 2\n" + kNoStart + closing(65535, 0), "",
                 [](const Files&, const Files& after) {
                     ASSERT_TRUE(after.count("MANY.MRS") && after.count("MANY.LST"));
                     const std::string& lst = after.at("MANY.LST");
                     std::vector<std::string> lines = lines_of(lst);
                     ASSERT_EQ(lines.size(), 4u + 65535u + 5u);
                     EXPECT_EQ(lines[4 + 65534], "65535  FFFE  0 0-0000 1-0001         DAT     1");
                     EXPECT_EQ(listed_code_size(lst), 65535);
                     std::string object = bytes({0, 0});
                     for (long k = 0; k < 65535; ++k) object += bytes({0, 1, 0, 0, 1, 0});
                     EXPECT_EQ(after.at("MANY.MRS"), object);
                 }});
    for (int n : {65536, 70000}) {
        t.push_back({fmt("%ldInstructions", n),
                     [n](const TempDir& d) {
                         return with_old_outputs(d, "many.rdc", many_lines("\tDAT\t1\n", n), {"many"}, "MANY");
                     },
                     20, kBanner + "Pass 1\nSource file \"MANY.RDC\" holds more than 65535 instructions.\n", "",
                     unchanged});
    }

    // 100 labels: the table holds 64; each further label takes the last place and is an error,
    // and the cut-off at 16 errors ends the first pass.
    t.push_back({"HundredLabels",
                 [](const TempDir& d) {
                     std::string s;
                     for (int i = 1; i <= 100; ++i) s += "l" + std::to_string(i) + "\tDAT\t0\n";
                     return branta_in(d, "l.rdc", s, {"l"});
                 },
                 10,
                 [] {
                     std::string out = kBanner + "Pass 1\n";
                     for (int line = 65; line <= 80; ++line)
                         out += "Error 6 in L.RDC line " + std::to_string(line) + " : Out of stack space\n";
                     return out + "Error 7 in L.RDC line 81 : Too many errors\n" + kNoStart + closing(80, 17);
                 }(),
                 "",
                 [](const Files& before, const Files& after) {
                     std::vector<std::string> names;
                     for (int i = 1; i <= 63; ++i) names.push_back("l" + std::to_string(i));
                     names.push_back("l80");
                     std::sort(names.begin(), names.end());
                     std::string table;
                     for (std::size_t k = 0; k < names.size(); ++k) {
                         char buf[64];
                         std::snprintf(buf, sizeof buf, "%-17s= %04X   %c", names[k].c_str(),
                                       std::stoi(names[k].substr(1)) - 1, k % 2 ? '\n' : ' ');
                         table += buf;
                     }
                     written({{"L.MRS", std::string(2 + 6 * 80, '\0')},
                              {"L.LST", kListingHeader + end_blocks(80, 0, true, 64, table)}})(before, after);
                 }});

    // Sources and objects that cannot be read.
    t.push_back({"SourceIsADirectory",
                 [](const TempDir& d) {
                     ::mkdir(d.file("d.rdc").c_str(), 0755);
                     return call(branta(), {"d"});
                 },
                 20, kBanner + "Source file \"D.RDC\" not found.\n", "branta: D.RDC: Is a directory\n", unchanged});
    t.push_back({"ObjectIsADirectory",
                 [](const TempDir& d) {
                     ::mkdir(d.file("d.mrs").c_str(), 0755);
                     return call(brantd(), {"d"});
                 },
                 20, "Error opening d.mrs - misspelled or non-existing!\n", "brantd: d.mrs: Is a directory\n",
                 unchanged});
    t.push_back({"UnreadableSource",
                 [](const TempDir& d) {
                     Invocation inv = branta_in(d, "u.rdc", kGoodSource, {"u"});
                     ::chmod(d.file("u.rdc").c_str(), 0);
                     ::chmod(d.path().c_str(), 0755);
                     inv.unprivileged = true;
                     return inv;
                 },
                 20, kBanner + "Source file \"U.RDC\" not found.\n", "branta: U.RDC: Permission denied\n",
                 unchanged});
    t.push_back({"UnreadableObject",
                 [](const TempDir& d) {
                     Invocation inv = brantd_on(d, "u.mrs", kGoodObject, {"u"});
                     ::chmod(d.file("u.mrs").c_str(), 0);
                     ::chmod(d.path().c_str(), 0755);
                     inv.unprivileged = true;
                     return inv;
                 },
                 20, "Error opening u.mrs - misspelled or non-existing!\n", "brantd: u.mrs: Permission denied\n",
                 unchanged});

    // An argument that names the object or listing file would have the source overwritten.
    t.push_back({"ArgumentNamesTheObjectFile",
                 [](const TempDir& d) { return branta_in(d, "prog.mrs", kGoodSource, {"prog.mrs"}); }, 20,
                 kBanner + "Source file \"PROG.MRS\" would be overwritten.\n", "", unchanged});
    t.push_back({"ArgumentNamesTheListingFile",
                 [](const TempDir& d) { return branta_in(d, "PROG.LST", kGoodSource, {"Prog.Lst"}); }, 20,
                 kBanner + "Source file \"PROG.LST\" would be overwritten.\n", "", unchanged});
    t.push_back({"ArgumentNamesTheListingFileIgnoringCase",
                 [](const TempDir& d) { return branta_in(d, "x.lst", "start\tJMP\tstart\n", {"x.lst"}); }, 20,
                 kBanner + "Source file \"X.LST\" would be overwritten.\n", "", unchanged});

    // Outputs that cannot be opened or created: found before anything is written, and the old
    // outputs of an earlier run stay as they were.
    struct Blocked {
        const char* name;
        const char* output;  // the output that is refused
        std::function<void(const TempDir&)> block;
        const char* reason;
        bool unprivileged = false;
    };
    auto read_only = [](const char* file) {
        return [file](const TempDir& d) {
            ::chmod(d.path().c_str(), 0777);
            ::chmod(d.file("P.MRS").c_str(), 0666);
            ::chmod(d.file("P.LST").c_str(), 0666);
            ::chmod(d.file(file).c_str(), 0444);
        };
    };
    const Blocked blocked[] = {
        {"ObjectNameIsADirectory", "P.MRS", [](const TempDir& d) { replace_by_directory(d, "P.MRS"); },
         "Is a directory"},
        {"ListingNameIsADirectory", "P.LST", [](const TempDir& d) { replace_by_directory(d, "P.LST"); },
         "Is a directory"},
        // Any device: writing to the first of these would fail, to the second block for ever.
        {"ObjectIsALinkToADevice", "P.MRS", [](const TempDir& d) { replace_by_link(d, "P.MRS", "/dev/full"); },
         "not a regular file"},
        {"ListingIsALinkToADevice", "P.LST", [](const TempDir& d) { replace_by_link(d, "P.LST", "/dev/full"); },
         "not a regular file"},
        {"ObjectIsANamedPipe", "P.MRS", [](const TempDir& d) { replace_by_fifo(d, "P.MRS"); }, "not a regular file"},
        {"ListingIsANamedPipe", "P.LST", [](const TempDir& d) { replace_by_fifo(d, "P.LST"); },
         "not a regular file"},
        {"ObjectIsReadOnly", "P.MRS", read_only("P.MRS"), "Permission denied", true},
        {"ListingIsReadOnly", "P.LST", read_only("P.LST"), "Permission denied", true},
        // The old outputs may be written, but no new file can be made beside them.
        {"DirectoryIsReadOnly", "P.MRS",
         [](const TempDir& d) {
             ::chmod(d.file("P.MRS").c_str(), 0666);
             ::chmod(d.file("P.LST").c_str(), 0666);
             ::chmod(d.path().c_str(), 0555);
         },
         "Permission denied", true},
        // Another user's file that may be written, in a directory where only its owner may replace it.
        {"ObjectOfAnotherUserInAStickyDirectory", "P.MRS",
         [](const TempDir& d) {
             ::chmod(d.file("P.MRS").c_str(), 0666);
             ::chmod(d.path().c_str(), 01777);
         },
         "Operation not permitted", true},
        {"ListingIsALinkToTheObject", "P.LST", [](const TempDir& d) { replace_by_link(d, "P.LST", "P.MRS"); },
         "the same file as P.MRS"},
        {"ListingIsAHardLinkToTheObject", "P.LST",
         [](const TempDir& d) {
             ::unlink(d.file("P.LST").c_str());
             EXPECT_EQ(::link(d.file("P.MRS").c_str(), d.file("P.LST").c_str()), 0);
         },
         "the same file as P.MRS"},
        {"ObjectIsALinkInALoop", "P.MRS", [](const TempDir& d) { replace_by_link(d, "P.MRS", "P.MRS"); },
         "Too many levels of symbolic links"},
    };
    for (const Blocked& b : blocked) {
        std::string output = b.output;
        bool object = output == "P.MRS";
        std::string out = kBanner + (object ? "Could not open object file" : "Could not open assembly listing file") +
                          " \"" + output + "\".\n";
        t.push_back({b.name,
                     [b](const TempDir& d) {
                         Invocation inv = with_old_outputs(d, "p.rdc", kGoodSource, {"p"});
                         b.block(d);
                         inv.unprivileged = b.unprivileged;
                         return inv;
                     },
                     20, out, "branta: " + output + ": " + b.reason + "\n", unchanged});
    }
    // A source that is a loop of links is not found, and says why.
    t.push_back({"SourceIsALinkInALoop",
                 [](const TempDir& d) {
                     EXPECT_EQ(::symlink("l.rdc", d.file("l.rdc").c_str()), 0);
                     return call(branta(), {"l"});
                 },
                 20, kBanner + "Source file \"L.RDC\" not found.\n",
                 "branta: L.RDC: Too many levels of symbolic links\n", unchanged});
    // No descriptor left for an output: the limit leaves room for the standard three, the source
    // and, in the second row, the new object file.
    t.push_back({"NoDescriptorLeftForTheObject",
                 [](const TempDir& d) {
                     Invocation inv = with_old_outputs(d, "p.rdc", kGoodSource, {"p"});
                     inv.descriptor_limit = 4;
                     return inv;
                 },
                 20, kBanner + "Could not open object file \"P.MRS\".\n", "branta: P.MRS: Too many open files\n",
                 unchanged});
    t.push_back({"NoDescriptorLeftForTheListing",
                 [](const TempDir& d) {
                     Invocation inv = with_old_outputs(d, "p.rdc", kGoodSource, {"p"});
                     inv.descriptor_limit = 5;
                     return inv;
                 },
                 20, kBanner + "Could not open assembly listing file \"P.LST\".\n",
                 "branta: P.LST: Too many open files\n", unchanged});

    // An output that is a link to a regular file: the file it leads to is replaced, the link stays.
    t.push_back({"ObjectIsALinkToAFile",
                 [](const TempDir& d) {
                     Invocation inv = with_old_outputs(d, "p.rdc", kGoodSource, {"p"});
                     write_file(d.file("keep.mrs"), "old object");
                     replace_by_link(d, "P.MRS", "keep.mrs");
                     return inv;
                 },
                 0, kGoodConsole, "", written({{"keep.mrs", kGoodObject}, {"P.LST", kGoodListing}})});

    // Writes that fail under a file size limit: the listing alone (it is the larger output), or
    // both; with a large source the listing fails part way through the second pass.
    t.push_back({"ListingOverFileSizeLimit",
                 [](const TempDir& d) {
                     Invocation inv = with_old_outputs(d, "p.rdc", kGoodSource, {"p"});
                     inv.file_size_limit = 100;
                     return inv;
                 },
                 20, kGoodConsole + "Could not write assembly listing file \"P.LST\".\n",
                 "branta: P.LST: File too large\n", unchanged});
    t.push_back({"BothOutputsOverFileSizeLimit",
                 [](const TempDir& d) {
                     Invocation inv = with_old_outputs(d, "p.rdc", kGoodSource, {"p"});
                     inv.file_size_limit = 10;
                     return inv;
                 },
                 20,
                 kGoodConsole + "Could not write object file \"P.MRS\".\nCould not write assembly listing file \"P.LST\".\n",
                 "branta: P.MRS: File too large\nbranta: P.LST: File too large\n", unchanged});
    t.push_back({"LargeListingOverFileSizeLimit",
                 [](const TempDir& d) {
                     std::string s = "start\tDAT\t0\n";
                     for (int i = 1; i < 50000; ++i) s += "\tDAT\t1\n";
                     Invocation inv = with_old_outputs(d, "p.rdc", s, {"p"});
                     inv.file_size_limit = 1 << 20;
                     return inv;
                 },
                 20, kBanner + "Pass 1\nPass 2\n" + closing(50000, 0) + "Could not write assembly listing file \"P.LST\".\n",
                 "branta: P.LST: File too large\n", unchanged});

    // A read error on the source (here the memory file of the process, which fails at offset 0)
    // and on an object file.
    t.push_back({"SourceReadError",
                 [](const TempDir& d) {
                     Invocation inv = call(branta(), {"m"});
                     EXPECT_EQ(::symlink("/proc/self/mem", d.file("m.rdc").c_str()), 0);
                     write_file(d.file("M.MRS"), "old object");
                     write_file(d.file("M.LST"), "old listing");
                     if (::access("/proc/self/mem", R_OK) != 0) inv.skip = "no /proc/self/mem to fail a read";
                     return inv;
                 },
                 20, kBanner + "Pass 1\nCould not read source file \"M.RDC\".\n", "branta: M.RDC: Input/output error\n",
                 unchanged});
    for (bool load : {false, true}) {
        t.push_back({load ? "ObjectReadErrorForALoadFile" : "ObjectReadError",
                     [load](const TempDir& d) {
                         Invocation inv = call(brantd(), load ? std::vector<std::string>{"m", "-l"}
                                                              : std::vector<std::string>{"m"});
                         EXPECT_EQ(::symlink("/proc/self/mem", d.file("m.mrs").c_str()), 0);
                         if (::access("/proc/self/mem", R_OK) != 0) inv.skip = "no /proc/self/mem to fail a read";
                         return inv;
                     },
                     20, "", "brantd: m.mrs: Input/output error\n", unchanged});
    }

    // Signals part way through a large source: the new files go, the old outputs stay.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        t.push_back({std::string("Killed") + (sig == SIGINT    ? "ByInterrupt"
                                              : sig == SIGTERM ? "ByTerminate"
                                              : sig == SIGHUP  ? "ByHangup"
                                                               : "ByBrokenPipe"),
                     [sig](const TempDir& d) {
                         Invocation inv = with_old_outputs(d, "p.rdc", std::string(4 << 20, '\n'), {"p"});
                         inv.meanwhile = [sig](const std::string& dir, std::size_t entries, pid_t pid) {
                             await_new_file(dir, entries);
                             ::kill(pid, sig);
                         };
                         return inv;
                     },
                     128 + sig, "", "", unchanged, [](const std::string& out) {
                         // What the console shows depends on its buffer; never the end of the run.
                         EXPECT_EQ(out.find("assembled"), std::string::npos) << "the run was not cut short";
                     }});
    }

    // Two runs of different sources writing the same outputs at once: each output is whole, and
    // the two come from the same run.
    t.push_back({"TwoRunsWritingTheSameOutputs",
                 [](const TempDir& d) {
                     Invocation inv = branta_in(d, "p.rdc", many_lines("\tDAT\t1\n", 60000), {"p"});
                     write_file(d.file("p.txt"), many_lines("\tMOV\t0, 1\n", 60000));
                     inv.meanwhile = [](const std::string& dir, std::size_t entries, pid_t) {
                         await_new_file(dir, entries);
                         RunResult other = run(branta(), {"p.txt"}, dir);
                         EXPECT_EQ(other.status, 0) << other.out << other.err;
                     };
                     return inv;
                 },
                 0, kBanner + "Pass 1\nPass 2\n" + kNoStart + closing(60000, 0), "",
                 [](const Files&, const Files& after) {
                     ASSERT_TRUE(after.count("P.MRS") && after.count("P.LST"));
                     const std::string& object = after.at("P.MRS");
                     const std::string& listing = after.at("P.LST");
                     ASSERT_EQ(object.size(), 2u + 6u * 60000u);
                     std::string record = object.substr(2, 6);
                     bool dat = record == bytes({0, 1, 0, 0, 1, 0});
                     EXPECT_TRUE(dat || record == bytes({1, 0x11, 0, 0, 1, 0}));
                     for (std::size_t at = 2; at < object.size(); at += 6)
                         ASSERT_EQ(object.compare(at, 6, record), 0) << "records of both programs at " << at;
                     std::string last = dat ? "60000  EA5F  0 0-0000 1-0001         DAT     1\n"
                                            : "60000  EA5F  1 1-0000 1-0001         MOV     0, 1\n";
                     EXPECT_NE(listing.find(last), std::string::npos) << "the listing is of the other program";
                     EXPECT_EQ(listing.find(dat ? "MOV" : "DAT"), std::string::npos);
                 }});

    // Standard descriptors closed at the start: nothing of the console lands in a file.
    for (const std::vector<int>& closed : std::vector<std::vector<int>>{{0, 1}, {0, 1, 2}}) {
        std::string which = closed.size() == 2 ? "InputAndOutput" : "AllThree";
        t.push_back({"AssemblerWith" + which + "Closed",
                     [closed](const TempDir& d) {
                         Invocation inv = branta_in(d, "p.rdc", kGoodSource, {"p"});
                         inv.closed = closed;
                         return inv;
                     },
                     0, "", "", written({{"P.MRS", kGoodObject}, {"P.LST", kGoodListing}})});
        t.push_back({"DisassemblerWith" + which + "Closed",
                     [closed](const TempDir& d) {
                         Invocation inv = brantd_on(d, "p.mrs", kGoodObject, {"p"});
                         inv.closed = closed;
                         return inv;
                     },
                     0, "", "", unchanged});
    }

    // Standard output on a full disk: both programs say so on standard error and fail.
    t.push_back({"AssemblerOutputOnFullDisk",
                 [](const TempDir& d) {
                     Invocation inv = branta_in(d, "p.rdc", kGoodSource, {"p"});
                     inv.stdout_path = "/dev/full";
                     return inv;
                 },
                 20, "", "branta: error writing output\n",
                 written({{"P.MRS", kGoodObject}, {"P.LST", kGoodListing}})});
    t.push_back({"AssemblerHelpOnFullDisk",
                 [](const TempDir&) { return call(branta(), {"?"}, "/dev/full"); }, 20, "",
                 "branta: error writing output\n", unchanged});
    t.push_back({"DisassemblerOutputOnFullDisk",
                 [](const TempDir& d) {
                     Invocation inv = brantd_on(d, "p.mrs", kGoodObject, {"p"});
                     inv.stdout_path = "/dev/full";
                     return inv;
                 },
                 20, "", "brantd: error writing output\n", unchanged});
    t.push_back({"DisassemblerLongOutputOnFullDisk",
                 [](const TempDir& d) {
                     Invocation inv = brantd_on(d, "p.mrs", noise(2 + 6 * 20000, 3), {"p", "-a"});
                     inv.stdout_path = "/dev/full";
                     return inv;
                 },
                 20, "", "brantd: error writing output\n", unchanged});

    // Program files that BRANTM and brantd -l read whole: what is not a regular file is refused at
    // once, without waiting for a writer or reading for ever, and so is a file past the limit.
    struct Unread {
        const char* name;
        const char* exe;  // "m": brantm NAME imp.rdc; "d": brantd NAME -l
        const char* file;
        std::function<void(const TempDir&, const std::string& file)> make;
        const char* reason;
    };
    const auto fifo = [](const TempDir& d, const std::string& f) { EXPECT_EQ(::mkfifo(d.file(f).c_str(), 0644), 0); };
    const auto zero = [](const TempDir& d, const std::string& f) { EXPECT_EQ(::symlink("/dev/zero", d.file(f).c_str()), 0); };
    // 16 MiB of one comment, or of one object's bytes, and a newline: made as each case runs, not
    // held by every copy of the case from the start of the test program.
    const auto huge = [](const TempDir& d, const std::string& f) {
        write_file(d.file(f), std::string(brant::kProgramFileLimit, ';') + "\n");
    };
    const Unread unread[] = {
        {"MarsSourceIsANamedPipe", "m", "p.rdc", fifo, "cannot be opened: not a regular file (a named pipe)"},
        {"MarsLoadFileIsANamedPipe", "m", "p.red", fifo, "cannot be opened: not a regular file (a named pipe)"},
        {"MarsObjectIsANamedPipe", "m", "p.mrs", fifo, "cannot be opened: not a regular file (a named pipe)"},
        {"MarsSourceIsALinkToADevice", "m", "z.rdc", zero, "cannot be opened: not a regular file (a character device)"},
        {"MarsLoadFileIsALinkToADevice", "m", "z.red", zero,
         "cannot be opened: not a regular file (a character device)"},
        {"MarsObjectIsALinkToADevice", "m", "z.mrs", zero, "cannot be opened: not a regular file (a character device)"},
        {"MarsSourceLargerThanTheLimit", "m", "big.rdc", huge, "larger than 16 MiB"},
        {"MarsLoadFileLargerThanTheLimit", "m", "big.red", huge, "larger than 16 MiB"},
        {"LoadFileOfANamedPipe", "d", "p.mrs", fifo, "not a regular file (a named pipe)"},
        {"LoadFileOfADevice", "d", "z.mrs", zero, "not a regular file (a character device)"},
        {"LoadFileOfAnObjectLargerThanTheLimit", "d", "big.mrs", huge, "larger than 16 MiB"},
    };
    for (const Unread& u : unread) {
        const bool mars = u.exe[0] == 'm';
        const bool opened = std::string(u.reason) == "larger than 16 MiB";
        t.push_back({u.name,
                     [u, mars](const TempDir& d) {
                         u.make(d, u.file);
                         if (!mars) return call(brantd(), {u.file, "-l"});
                         write_file(d.file("imp.rdc"), kGoodSource);
                         return call(brantm(), {u.file, "imp.rdc"});
                     },
                     20, "",
                     (mars || opened ? "" : "Error opening " + std::string(u.file) + " - misspelled or non-existing!\n") +
                         (mars ? "brantm: " : "brantd: ") + u.file + ": " + u.reason + "\n",
                     unchanged});
    }

    // BRANTM out of memory, or of room for a thread's stack: the run ends with a message, every
    // thread it started joined. Rings for a task limit and a cycle limit of 2^24 take 64 MiB a
    // program; the limit leaves room for the program and a thread or two.
    const std::string sanitized = SANITIZED ? "a sanitizer's runtime does not start under a limit on its address space" : "";
    t.push_back({"MarsOutOfMemory",
                 [sanitized](const TempDir& d) {
                     write_file(d.file("imp.rdc"), kGoodSource);
                     Invocation inv = call(brantm(), {"-p", "16777216", "-c", "16777216", "-r", "2", "-j", "2",
                                                      "imp.rdc", "imp.rdc"});
                     inv.address_space_limit = 60L << 20;
                     inv.skip = sanitized;
                     return inv;
                 },
                 20, "", "brantm: out of memory\n", unchanged});
    t.push_back({"MarsCannotStartAThread",
                 [sanitized](const TempDir& d) {
                     write_file(d.file("imp.rdc"), kGoodSource);
                     Invocation inv = call(brantm(), {"-r", "64", "-j", "8", "imp.rdc", "imp.rdc"});
                     inv.address_space_limit = 30L << 20;
                     inv.skip = sanitized;
                     return inv;
                 },
                 20, "", "brantm: cannot start a thread: Resource temporarily unavailable\n", unchanged});

    for (int n = 0; n <= 13; ++n) t.push_back(short_object_row("ObjectOf%ldBytes", kObjectBytes, kShortObjectOutput[n], n));
    for (int n = 0; n <= 14; ++n)
        t.push_back(short_object_row("StartOneObjectOf%ldBytes", kStartOneBytes, kStartOneOutput[n], n));
    return t;
}

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class BadInput : public testing::TestWithParam<Row> {};

TEST_P(BadInput, EndsWithItsStatusMessageAndFiles) {
    const Row& row = GetParam();
    TempDir dir;
    Invocation inv = row.setup(dir);
    if (inv.stdout_path == "/dev/full" && ::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
    if (!inv.skip.empty()) GTEST_SKIP() << inv.skip;
    Files before = files_in(dir.path());
    RunOptions options;
    options.stdout_path = inv.stdout_path;
    options.closed = inv.closed;
    options.file_size_limit = inv.file_size_limit;
    options.descriptor_limit = inv.descriptor_limit;
    options.address_space_limit = inv.address_space_limit;
    std::size_t entries = count_entries(dir.path());
    if (inv.meanwhile) options.meanwhile = [&](pid_t pid) { inv.meanwhile(dir.path(), entries, pid); };
    if (inv.unprivileged && ::geteuid() == 0) options.as_user = static_cast<int>(kNobody);
    RunResult r = run(inv.exe, inv.args, dir.path(), options);
    if (options.as_user != -1 && (r.status == 126 || r.status == 127))
        GTEST_SKIP() << "the suite runs as root, and the program could not be run as user nobody: " << r.err;
    EXPECT_EQ(r.status, row.status);
    if (row.check_out)
        row.check_out(r.out);
    else
        EXPECT_EQ(r.out, row.out);
    EXPECT_EQ(r.err, row.err);
    row.check_files(before, files_in(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(Catalogue, BadInput, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace

}  // namespace badinput_test
