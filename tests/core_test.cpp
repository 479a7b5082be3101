// Tests of the core's cells: field values reduced to a core of any size.
#include "mars/engine/core.h"

#include <gtest/gtest.h>

namespace core_test {

namespace {

using namespace brant;

TEST(Core, CoreValueAtTheEdges) {
    struct Case { int16_t v; uint32_t coresize, expected; };
    const Case cases[] = {
        {0, 8000, 0},         {1, 8000, 1},         {-1, 8000, 7999},     {7999, 8000, 7999},
        {8000, 8000, 0},      {-8000, 8000, 0},     {-8001, 8000, 7999},  {32767, 8000, 767},
        {-32768, 8000, 7232}, {-32768, 65536, 32768}, {32767, 65536, 32767}, {5, 1, 0},
        {-3, 3, 0},           {-4, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " in " << c.coresize);
        EXPECT_EQ(core_value(c.v, c.coresize), c.expected);
    }
    static_assert(core_value(-1, 8000) == 7999);
}

}  // namespace

}  // namespace core_test
