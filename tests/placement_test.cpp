// Load positions: the generator's sequence, the two-program rule and the rules for more.
#include "mars/battle/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace placement_test {

using namespace brant;

namespace {

TEST(Placement, GeneratorSequence) {
    // The minimal standard generator: 16807^n from 1, and 1043618065 after 10000 steps.
    int32_t s = 1;
    EXPECT_EQ(s = next_seed(s), 16807);
    EXPECT_EQ(s = next_seed(s), 282475249);
    EXPECT_EQ(s = next_seed(s), 1622650073);
    s = 1;
    for (int i = 0; i < 10000; ++i) s = next_seed(s);
    EXPECT_EQ(s, 1043618065);
    EXPECT_EQ(next_seed(0), 0);
}

TEST(Placement, TwoProgramsTakeTheSeedThenMoveIt) {
    const Settings s{.coresize = 8000, .distance = 100};
    Placement p{.seed = 3900};
    draw_positions(p, s, 2);
    EXPECT_EQ(p.positions, (std::vector<uint32_t>{0, 4000}));
    EXPECT_EQ(p.seed, next_seed(3900));
    draw_positions(p, s, 2);
    EXPECT_EQ(p.positions[1], 100 + static_cast<uint32_t>(next_seed(3900)) % 7801);
    // The whole room is used: seed 7800 is the last position, 7900.
    p.seed = 7800;
    draw_positions(p, s, 2);
    EXPECT_EQ(p.positions[1], 7900u);
}

TEST(Placement, ManyProgramsStayApart) {
    for (uint32_t coresize : {8000u, 1000u, 400u}) {
        const Settings s{.coresize = coresize, .distance = 100};
        Placement p{.seed = 12345};
        for (int round = 0; round < 50; ++round) {
            draw_positions(p, s, 4);
            ASSERT_EQ(p.positions.size(), 4u);
            EXPECT_EQ(p.positions[0], 0u);
            for (std::size_t i = 1; i < 4; ++i) {
                EXPECT_GE(p.positions[i], 100u);
                EXPECT_LE(p.positions[i], coresize - 100);
                for (std::size_t j = 1; j < i; ++j)
                    EXPECT_GE(std::abs(static_cast<int>(p.positions[i]) - static_cast<int>(p.positions[j])), 100);
            }
        }
    }
    // A core with no room to spare puts the programs exactly the distance apart.
    Placement tight{.seed = 1};
    draw_positions(tight, Settings{.coresize = 400, .distance = 100}, 4);
    std::vector<uint32_t> sorted(tight.positions.begin() + 1, tight.positions.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<uint32_t>{100, 200, 300}));
}

// A placement restarted from a seed draws what a new one from that seed draws, whatever the
// battle it was used for before (of more programs, or permuted, part of its combinations taken).
TEST(Placement, RestartedDrawsAsNew) {
    const Settings permuted{.coresize = 200, .distance = 10, .permute = true};
    const Settings three{.coresize = 200, .distance = 10};
    for (const Settings* s : {&permuted, &three}) {
        const std::size_t n = s->permute ? 2 : 3;
        Placement used{.seed = 77};
        for (int k = 0; k < 5; ++k) draw_positions(used, *s, n);
        restart_placement(used, 1234);
        Placement fresh{.seed = 1234};
        for (int k = 0; k < 50; ++k) {
            draw_positions(used, *s, n);
            draw_positions(fresh, *s, n);
            ASSERT_EQ(used.positions, fresh.positions) << k;
            ASSERT_EQ(used.first, fresh.first) << k;
        }
    }
}

}  // namespace

}  // namespace placement_test
