// Tests of finding files ignoring case, and of opening only existing regular files.
#include "common/filelookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "testutil.h"

namespace filelookup_test {

namespace {

using testutil::TempDir;
using testutil::write_file;

// root/IMP.MRS, root/Imp.Mrs, root/SUB/Dir/prog.mrs, root/sub/x.mrs, root/only/One.txt
void make_tree(const TempDir& root) {
    for (const char* d : {"SUB", "SUB/Dir", "sub", "only"}) ::mkdir(root.file(d).c_str(), 0755);
    for (const char* f : {"IMP.MRS", "Imp.Mrs", "SUB/Dir/prog.mrs", "sub/x.mrs", "only/One.txt"})
        write_file(root.file(f), f);
}

TEST(FileLookup, ResolvesEachComponentIgnoringCase) {
    struct Case { const char* given; const char* resolved; };
    const Case cases[] = {
        {"IMP.MRS", "IMP.MRS"},                      // exists as given
        {"Imp.Mrs", "Imp.Mrs"},                      // an exact match wins
        {"imp.mrs", "IMP.MRS"},                      // else the first match in byte order
        {"iMp.MrS", "IMP.MRS"},
        {"ONLY/one.TXT", "only/One.txt"},            // directories too
        {"Sub/Dir/PROG.MRS", "SUB/Dir/prog.mrs"},
        {"sub/dir/PROG.MRS", "sub/dir/PROG.MRS"},    // exact sub has no dir: the rest stays as given
        {"only/none/one.txt", "only/none/one.txt"},
        {"ONLY/./one.txt", "only/./One.txt"},        // . and .. are kept
        {"only/../imp.mrs", "only/../IMP.MRS"},
        {"ONLY//one.txt", "only//One.txt"},
        {"nothing", "nothing"},
    };
    TempDir root;
    make_tree(root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(brant::resolve_path(root.file(c.given)), root.file(c.resolved));
    }
}

// Only a regular file that exists opens; it is found ignoring case; a directory does not open.
TEST(FileLookup, OpensExistingFilesOnly) {
    TempDir root;
    make_tree(root);
    struct Case { const char* given; const char* content; };
    const Case cases[] = {
        {"imp.mrs", "IMP.MRS"}, {"sub/dir/prog.mrs", nullptr}, {"SUB/DIR/PROG.MRS", "SUB/Dir/prog.mrs"},
        {"sub", nullptr}, {"Only", nullptr}, {"none", nullptr}, {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        std::FILE* f = brant::open_existing(*c.given ? root.file(c.given) : "");
        if (!c.content) {
            EXPECT_EQ(f, nullptr);
            if (f) std::fclose(f);
            continue;
        }
        ASSERT_NE(f, nullptr);
        char buf[64] = {};
        std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        EXPECT_EQ(std::string(buf, n), c.content);
        std::fclose(f);
    }
}

TEST(FileLookup, BaseName) {
    struct Case { const char* path; const char* base; };
    const Case cases[] = {
        {"imp.mrs", "imp"}, {"IMP.OBJ", "IMP"}, {"../dir/Imp.Mrs", "Imp"}, {"a.b/imp", "imp"},
        {"x.tar.mrs", "x.tar"}, {"prog.", "prog"}, {".mrs", ""}, {"plain", "plain"}, {"dir/", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(brant::base_name(c.path), c.base) << c.path;
}

// Only the last component can hold the extension: a point in a directory is no extension.
TEST(FileLookup, HasExtension) {
    struct Case { const char* path; bool extension; };
    const Case cases[] = {
        {"mice.rdc", true}, {"DIR/mice.rdc", true}, {"x.y/IMP.MRS", true}, {"prog.", true},   {".mrs", true},
        {"mice", false},    {"../mice", false},     {"a.b/imp", false},    {"./dir/", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(brant::has_extension(c.path), c.extension) << c.path;
}

TEST(FileLookup, SameFile) {
    TempDir root;
    make_tree(root);
    ASSERT_EQ(::link(root.file("IMP.MRS").c_str(), root.file("link").c_str()), 0);
    EXPECT_TRUE(brant::same_file(root.file("IMP.MRS"), root.file("link")));
    EXPECT_TRUE(brant::same_file(root.file("IMP.MRS"), root.file("only/../IMP.MRS")));
    EXPECT_FALSE(brant::same_file(root.file("IMP.MRS"), root.file("Imp.Mrs")));
    EXPECT_FALSE(brant::same_file(root.file("IMP.MRS"), root.file("none")));
    EXPECT_FALSE(brant::same_file(root.file("none"), root.file("none")));
}

}  // namespace

}  // namespace filelookup_test
