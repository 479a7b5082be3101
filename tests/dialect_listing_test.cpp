// Tests of the hills' dialect's two printed forms against what the reference MARS printed: every
// program of today's seven hills at its hill's settings, and the corpus's originals under '88.
#include "dialect/listing.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialect/assemble.h"
#include "testutil.h"

namespace dialect_listing_test {

namespace {

using brant::dialect::Settings;

// A hill's settings, as its table in the warriors' README gives them.
struct Hill {
    const char* folder;      // in ../shared/warriors, and of its stored output in pmars/
    const char* stored;      // the folder of pMARS's listings and load files, in pmars/
    const char* programs;    // where its sources are, from the shared folder
    Settings settings;
};

Settings hill(long core, long processes, long cycles, long length, bool icws88 = false) {
    return {.core_size = core, .max_processes = processes, .max_cycles = cycles, .max_length = length,
            .min_distance = length, .rounds = 1, .warriors = 1, .pspace_size = 0, .read_limit = 0,
            .write_limit = 0, .icws88 = icws88};
}

const Hill kHills[] = {
    {"88", "88", "warriors/88", hill(8000, 8000, 80000, 100, true)},
    {"94nop", "94nop", "warriors/94nop", hill(8000, 8000, 80000, 100)},
    {"94", "94", "warriors/94", hill(8000, 8000, 80000, 100)},
    {"94x", "94x", "warriors/94x", hill(55440, 10000, 500000, 200)},
    {"lp", "lp", "warriors/lp", hill(8000, 8, 80000, 200)},
    {"tiny", "tiny", "warriors/tiny", hill(800, 800, 8000, 20)},
    {"nano", "nano", "warriors/nano", hill(80, 80, 800, 5)},
    {"corpus originals", "corpus-orig", "corpus/orig", hill(8000, 8000, 80000, 100, true)},
};

std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (struct dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every program of every hill: its listing (assembled for 0 rounds, as `-r 0` lists it) and its
// load file equal pMARS's, byte for byte. Failures are named, at most a few a hill.
TEST(DialectListing, EveryProgramOfTheHillsAsThePmarsListings) {
    if (*WARRIORS_SKIP) GTEST_SKIP() << WARRIORS_SKIP;
    const std::string shared = testutil::shared_dir();
    std::size_t programs = 0, equal = 0;
    for (const Hill& h : kHills) {
        const std::string dir = shared + "/" + h.programs;
        int told = 0;
        for (const std::string& file : files_in(dir)) {
            const std::string stem = file.substr(0, file.rfind('.'));
            const std::string stored = shared + "/warriors/pmars/" + h.stored + "/" + stem;
            const std::string text = testutil::read_file(dir + "/" + file);
            Settings listed = h.settings;
            listed.rounds = 0;
            const brant::dialect::Assembly a = brant::dialect::assemble(text, listed);
            const brant::dialect::Assembly b = brant::dialect::assemble(text, h.settings);
            ++programs;
            const bool same = a.ok && b.ok &&
                              brant::dialect::listing(a.program, listed) == testutil::read_file(stored + ".lst") &&
                              brant::dialect::load_text(b.program, h.settings) == testutil::read_file(stored + ".A");
            if (same) ++equal;
            else if (told++ < 5) ADD_FAILURE() << h.folder << "/" << file << ": not as pMARS printed it";
        }
    }
    EXPECT_EQ(equal, programs);
    EXPECT_GT(programs, 0u);
}

// Two programs' listings follow one another, each with its own header and blank line.
TEST(DialectListing, ProgramsFollowOneAnother) {
    Settings s;
    const auto a = brant::dialect::assemble(";name A\n;assert 1\nmov 0, 1\n", s);
    const auto b = brant::dialect::assemble(";name B\n;author Me\n;assert 1\nstart dat 0\njmp start\nend start\n", s);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(brant::dialect::listing(a.program, s) + brant::dialect::listing(b.program, s),
              "Program \"A\" (length 1) by \"Anonymous\"\n\n"
              "       ORG      START\n"
              "START  MOV.I  $     0, $     1     \n"
              "\n"
              "Program \"B\" (length 2) by \"Me\"\n\n"
              "       ORG      START\n"
              "START  DAT.F  #     0, $     0     \n"
              "       JMP.B  $    -1, $     0     \n"
              "\n");
}

}  // namespace

}  // namespace dialect_listing_test
