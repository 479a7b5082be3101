// The bundled example programs: each assembles cleanly and holds the code its comments describe.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "testutil.h"

namespace examples_test {

using namespace testutil;

namespace {

// What brantd shows for each example: the values its comments speak of.
const std::map<std::string, std::string> kShown = {
    {"imp.rdc", "0000  1 1-0000 1-0001   START:\tMOV\t0\t1\t\n"},
    {"bomber.rdc",
     "0000  0 0-0000 0-0000   \tDAT\t#0\t\n"
     "0001  2 0-0004 1-FFFF   START:\tADD\t#4\t-1\t\n"
     "0002  1 1-FFFE 2-FFFE   \tMOV\t-2\t@-2\t\n"
     "0003  4 1-FFFE 0-0000   \tJMP\t-2\t\n"},
    {"replica.rdc",
     "0000  1 0-0003 1-0007   START:\tMOV\t#3\t7\t\n"     // tail-src: 3
     "0001  1 0-000A 1-0008   \tMOV\t#10\t8\t\n"          // tail-start: the length, 10
     "0002  1 3-0005 3-0006   \tMOV\t<5\t<6\t\n"
     "0003  7 1-FFFF 1-0006   \tDJN\t-1\t6\t\n"
     "0004  9 0-0000 2-0004   \tSPL\t@4\t\n"
     "0005  2 0-03F2 1-0003   \tADD\t#1010\t3\t\n"
     "0006  4 1-FFFA 0-0000   \tJMP\t-6\t\n"
     "0007  0 0-0000 0-0000   \tDAT\t#0\t\n"
     "0008  0 0-0000 0-03EA   \tDAT\t#1002\t\n"           // 1000 past the end of the program
     "0009  0 0-0000 0-0000   \tDAT\t#0\t\n"},
    {"equates.rdc",
     "0000  0 0-0000 0-0000   \tDAT\t#0\t\n"
     "0001  1 0-05DC 1-0006   START:\tMOV\t#1500\t6\t\n"  // bombs: step*300
     "0002  2 0-0005 1-0004   \tADD\t#5\t4\t\n"
     "0003  1 1-FFFD 2-0003   \tMOV\t-3\t@3\t\n"          // home-!: back to location 0
     "0004  7 1-FFFE 1-0003   \tDJN\t-2\t3\t\n"
     "0005  1 1-0000 1-0001   \tMOV\t0\t1\t\n"
     "0006  0 0-0000 1-FFFD   \tDAT\t-3\t\n"              // tail-step, seen from ptr
     "0007  0 0-0000 0-0000   \tDAT\t#0\t\n"},
};

}  // namespace

TEST(Examples, EachAssemblesCleanlyAndShowsItsCode) {
    auto examples = files_in(source_dir() + "/examples");
    ASSERT_FALSE(examples.empty());
    for (const auto& [name, source] : examples) {
        SCOPED_TRACE(name);
        // The assembler's argument holds at most 12 characters: a stem of at most 8, and ".rdc".
        ASSERT_GT(name.size(), 4u);
        ASSERT_EQ(name.substr(name.size() - 4), ".rdc");
        const std::string stem = name.substr(0, name.size() - 4);
        EXPECT_LE(stem.size(), 8u);
        EXPECT_EQ(stem.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos);
        // A colon ends a source line, even inside a comment: the text after it would be assembled.
        EXPECT_EQ(source.find(':'), std::string::npos) << "a colon in the text";

        TempDir dir;
        write_file(dir.file(name), source);
        RunResult a = run(branta(), {stem}, dir.path());
        EXPECT_EQ(a.status, 0) << a.out;
        EXPECT_EQ(a.out.find("Error"), std::string::npos) << a.out;
        EXPECT_EQ(a.out.find("Warning"), std::string::npos) << a.out;
        EXPECT_NE(a.out.find(" assembled : 0 errors\n"), std::string::npos) << a.out;
        auto files = files_in(dir.path());
        EXPECT_EQ(files.size(), 3u);
        ASSERT_TRUE(files.count(upper(stem) + ".MRS"));
        EXPECT_TRUE(files.count(upper(stem) + ".LST"));

        // Nothing in an example is a slip that warnings would point out.
        TempDir warned;
        write_file(warned.file(name), source);
        RunResult w = run(branta(), {stem, "-w"}, warned.path());
        EXPECT_EQ(w.out, a.out);
        EXPECT_EQ(w.status, a.status);
        EXPECT_EQ(files_in(warned.path()), files);

        RunResult d = run(brantd(), {upper(stem)}, dir.path());
        EXPECT_EQ(d.status, 0);
        auto shown = kShown.find(name);
        if (shown != kShown.end()) {
            EXPECT_EQ(d.out, shown->second);
        }
    }
    for (const auto& [name, text] : kShown) EXPECT_TRUE(examples.count(name)) << name << " is missing";
}

}  // namespace examples_test
