// A first end-to-end check that both programs run and agree on the object file.
#include <gtest/gtest.h>

#include "testutil.h"

namespace smoke_test {

using namespace testutil;

TEST(Smoke, AssembleThenDisassemble) {
    TempDir dir;
    write_file(dir.file("imp.rdc"), "start\tMOV\t0, 1\n\tEND\n");
    RunResult a = run(branta(), {"imp"}, dir.path());
    EXPECT_EQ(a.status, 0) << a.out;
    auto files = files_in(dir.path());
    ASSERT_TRUE(files.count("IMP.MRS"));
    EXPECT_EQ(files["IMP.MRS"], std::string("\0\0\1\x11\0\0\1\0", 8));
    RunResult d = run(brantd(), {"imp"}, dir.path());
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.out, "0000  1 1-0000 1-0001   START:\tMOV\t0\t1\t\n");
}

}  // namespace smoke_test
