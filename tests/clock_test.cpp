// The clock of a round: the cycle of each turn, with deaths, alike for turns in order and in pairs.
#include "mars/engine/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace clock_test {

using namespace brant;

namespace {

// Three programs, five cycles: each cycle is three turns until one dies on the fourth turn of
// the round, the first of cycle 2, which the other two finish; then each cycle is two turns, and
// the dead one's share of the turns is gone.
TEST(RoundClock, CyclesOfTurnsWithADeath) {
    RoundClock clock = start_clock(5, 3);
    std::vector<uint64_t> cycles;
    for (int turn = 0; clock.turns > 0; ++turn) {
        cycles.push_back(clock.cycle());
        if (turn == 3) clock.death();
        clock.tick();
    }
    EXPECT_EQ(cycles, (std::vector<uint64_t>{1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}));
    EXPECT_EQ(clock.alive, 2u);
}

// Two programs taking turns in pairs: a pair is a cycle, as two turns counted one by one make it.
TEST(RoundClock, PairsAreCyclesOfTwoTurns) {
    for (uint64_t cycles : {1u, 7u, 80000u}) {
        RoundClock clock = start_clock(cycles, 2);
        for (uint64_t pairs = cycles; pairs > 0; --pairs) {
            EXPECT_EQ(cycle_of_pair(cycles, pairs), clock.cycle());
            clock.tick();
            EXPECT_EQ(cycle_of_pair(cycles, pairs), clock.cycle());
            clock.tick();
        }
    }
}

}  // namespace

}  // namespace clock_test
