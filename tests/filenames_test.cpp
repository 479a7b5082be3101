// Tests of deriving the source, object and listing names from the assembler's argument.
#include "assembler/filenames.h"

#include <gtest/gtest.h>

namespace filenames_test {

namespace {

TEST(FileNames, ExtensionInTheLastComponentOnly) {
    struct Case { const char* argument; const char* source; const char* object; const char* listing; };
    const Case cases[] = {
        {"PROG", "PROG.RDC", "PROG.MRS", "PROG.LST"},
        {"PROG.TXT", "PROG.TXT", "PROG.MRS", "PROG.LST"},      // a given extension stays on the source
        {"A.B.C", "A.B.C", "A.MRS", "A.LST"},                  // the first point cuts
        {"PROG.", "PROG.", "PROG.MRS", "PROG.LST"},
        {"../MICE.RDC", "../MICE.RDC", "../MICE.MRS", "../MICE.LST"},
        {"../MICE", "../MICE.RDC", "../MICE.MRS", "../MICE.LST"},
        {"D.X/PROG", "D.X/PROG.RDC", "D.X/PROG.MRS", "D.X/PROG.LST"},
        {"./A.B/C.D.E", "./A.B/C.D.E", "./A.B/C.MRS", "./A.B/C.LST"},
        {"/P.Q/R", "/P.Q/R.RDC", "/P.Q/R.MRS", "/P.Q/R.LST"},
        {"..\\X", "..\\X", ".MRS", ".LST"},                    // a backslash is no separator here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        brant::FileNames n = brant::derive_names(c.argument);
        EXPECT_EQ(n.source, c.source);
        EXPECT_EQ(n.object, c.object);
        EXPECT_EQ(n.listing, c.listing);
    }
}

}  // namespace

}  // namespace filenames_test
