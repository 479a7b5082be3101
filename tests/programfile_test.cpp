// BRANTM's files: sources assembled in memory give branta's object, their error reports alone
// reach the user, and names tell a source.
#include "mars/front/programfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testutil.h"

namespace programfile_test {

using namespace brant;
using namespace testutil;

namespace {

// What one in-memory assembly gives: the reason there is no object, the object, the reports.
struct Assembled {
    std::string why, object, reports;
};

Assembled assemble_text(const std::string& text, const std::string& shown) {
    Assembled r;
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* reports = open_memstream(&buffer, &size);
    r.why = assemble_in_memory(text, shown, reports, r.object);
    std::fclose(reports);
    r.reports.assign(buffer, size);
    std::free(buffer);
    return r;
}

// The examples always, and the corpus where it is present (the corpus test compares every one of
// its programs too), each against the object branta writes of it.
TEST(ProgramFile, SourcesGiveTheObjectBrantaWrites) {
    std::vector<std::string> files = {"imp.rdc", "bomber.rdc", "replica.rdc", "equates.rdc"};
    TempDir dir;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string source = read_file(source_dir() + "/examples/" + file);
        write_file(dir.file(file), source);
        RunResult b = run(branta(), {file}, dir.path());
        ASSERT_EQ(b.status, 0) << b.out;
        Assembled m = assemble_text(source, file);
        EXPECT_EQ(m.why, "");
        EXPECT_EQ(m.reports, "");
        EXPECT_EQ(m.object, read_file(dir.file(upper(file.substr(0, file.size() - 4)) + ".MRS")));
    }
}

TEST(ProgramFile, OnlyErrorReportsReachTheUser) {
    // Two errors, one with its note; no start label and a later warning-worthy line, whose console
    // lines (pass lines, the warning, the summary) stay unseen.
    const std::string source = "\tMOV 0, 1\nfoo bar\n\tADD #1, nowhere\n\tDAT #1, #2\n";
    Assembled m = assemble_text(source, "dir/bad.rdc");
    EXPECT_EQ(m.reports,
              "Error 1 in dir/bad.rdc line 2 : Invalid opcode\n"
              "Error 2 in dir/bad.rdc line 3 : Invalid expression or label not found\n"
              "\"nowhere\" not evaluated.\n");
    EXPECT_EQ(m.why, "2 errors in assembly: no battle");
    EXPECT_EQ(m.object, "");

    m = assemble_text("x\tJMP\n", "one.rdc");
    EXPECT_EQ(m.why, "1 error in assembly: no battle");

    // No code: the object branta writes, a start word alone, which the loader then refuses.
    m = assemble_text("", "empty.rdc");
    EXPECT_EQ(m.why, "");
    EXPECT_EQ(m.reports, "");
    EXPECT_EQ(m.object, bytes({0, 0}));
}

// What a file holds: a name ending in .rdc is a source of the old dialect whatever its bytes; else
// bytes that are not text an object, and any text (a load file, a .red, no extension) the hills' dialect.
TEST(ProgramFile, FormsOfFiles) {
    const std::string object = bytes({0x00, 0x00, 0x01, 0x11, 0x00, 0x00, 0x01, 0x00});
    const std::string text = ";redcode\nMOV 0, 1\n";
    struct Case {
        const char* name;
        const std::string& bytes;
        ProgramForm form;
    };
    const Case cases[] = {
        {"imp.rdc", text, ProgramForm::source},       {"dir.x/IMP.RDC", text, ProgramForm::source},
        {"a.Rdc", object, ProgramForm::source},       {".rdc", text, ProgramForm::source},
        {"imp.mrs", object, ProgramForm::object},     {"imp.mrs", text, ProgramForm::dialect},
        {"rdc", text, ProgramForm::dialect},          {"imp.rdc.mrs", object, ProgramForm::object},
        {"imp.red", text, ProgramForm::dialect},      {"imp.red", object, ProgramForm::object},
        {"imp", text, ProgramForm::dialect},          {"imp.war", std::string(), ProgramForm::object},
    };
    for (const Case& c : cases) EXPECT_EQ(form_of(c.name, c.bytes), c.form) << c.name;
}

}  // namespace

}  // namespace programfile_test
