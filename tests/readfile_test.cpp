// Reading program files: what is opened, and how much is read, from a file or from a stream.
#include "common/readfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "testutil.h"

namespace readfile_test {

using namespace brant;
using namespace testutil;

namespace {

// Reads the file `path` as a program file; the bytes, or "!" and why.
std::string read_back(const std::string& path) {
    std::string why, bytes;
    std::FILE* in = open_program_input(path, why);
    if (!in) return "!" + why;
    const bool read = read_program_input(in, bytes, why);
    std::fclose(in);
    return read ? bytes : "!" + why;
}

// A regular file is read whole up to the limit, found ignoring case as any name is; one byte more
// is refused, and nothing of it is kept.
TEST(ReadProgramInput, ReadsARegularFileUpToTheLimit) {
    TempDir dir;
    const std::string limit(kProgramFileLimit, 'x');
    write_file(dir.file("AT.RED"), limit);
    write_file(dir.file("past.red"), limit + "y");
    write_file(dir.file("empty.red"), "");
    EXPECT_TRUE(read_back(dir.file("at.red")) == limit);
    EXPECT_EQ(read_back(dir.file("past.red")), "!larger than 16 MiB");
    EXPECT_EQ(read_back(dir.file("empty.red")), "");
}

// A stream, as standard input is, is read to its end with the same limit: an endless one stops
// there.
TEST(ReadProgramInput, ReadsAStreamWithTheSameLimit) {
    struct Row {
        const char* command;
        std::string result;
    };
    const Row rows[] = {
        {"printf 'imp mov 0, 1\\n'", "imp mov 0, 1\n"},
        {"head -c 16777216 /dev/zero", std::string(kProgramFileLimit, '\0')},
        {"cat /dev/zero", "!larger than 16 MiB"},
    };
    for (const Row& row : rows) {
        std::FILE* in = ::popen(row.command, "r");
        ASSERT_NE(in, nullptr);
        std::string bytes, why;
        const bool read = read_program_input(in, bytes, why);
        ::pclose(in);
        EXPECT_TRUE((read ? bytes : "!" + why) == row.result) << row.command;
    }
}

// What is not a regular file is refused at once, with what it is; nothing there gives ENOENT,
// which tells a caller to try the next name.
TEST(OpenProgramInput, RefusesAtOnceWhatIsNotARegularFile) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("pipe.rdc").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(dir.file("dir.rdc").c_str(), 0755), 0);
    struct Row {
        std::string path;
        std::string why;
        int err;
    };
    const Row rows[] = {
        {dir.file("pipe.rdc"), "not a regular file (a named pipe)", EINVAL},
        {"/dev/zero", "not a regular file (a character device)", EINVAL},
        {dir.file("dir.rdc"), "Is a directory", EISDIR},
        {dir.file("none.rdc"), "No such file or directory", ENOENT},
    };
    for (const Row& row : rows) {
        std::string why;
        errno = 0;
        EXPECT_EQ(open_program_input(row.path, why), nullptr) << row.path;
        EXPECT_EQ(errno, row.err) << row.path;
        EXPECT_EQ(why, row.why) << row.path;
    }
}

}  // namespace

}  // namespace readfile_test
