// Round robins: the order of the pairs, how shards share them out, and the ranking.
#include "mars/battle/roundrobin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

namespace roundrobin_test {

using namespace brant;

namespace {

// Pairs come in order i < j, and the shares of any count take every pair exactly once.
TEST(RoundRobin, PairsAndShares) {
    std::vector<PairTally> pairs = all_pairs(4);
    std::vector<std::pair<uint32_t, uint32_t>> order;
    for (const PairTally& p : pairs) order.emplace_back(p.first, p.second);
    EXPECT_EQ(order, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}));
    EXPECT_EQ(all_pairs(40).size(), 780u);
    for (uint32_t shards : {1u, 2u, 3u, 7u, 800u}) {
        std::vector<int> taken(780, 0);
        for (uint32_t k = 1; k <= shards; ++k)
            for (std::size_t i = 0; i < 780; ++i) taken[i] += in_shard(i, k, shards);
        EXPECT_EQ(std::set<int>(taken.begin(), taken.end()), std::set<int>{1}) << shards << " shards";
    }
}

// A pair's tally with the given wins of each side and ties.
Tally pair_tally(uint32_t wins0, uint32_t wins1, uint32_t ties) {
    Tally t;
    tally_init(t, 2);
    t.survived[0][0] = wins0;
    t.died[1][1] = wins0;
    t.survived[1][0] = wins1;
    t.died[0][1] = wins1;
    t.survived[0][1] = t.survived[1][1] = ties;
    return t;
}

// Totals add up over each program's pairs; the rank follows the score, 3 per win and 1 per tie,
// and programs of equal score keep the order they were given in.
TEST(RoundRobin, RankByScoreThenInputOrder) {
    std::vector<PairTally> pairs = all_pairs(3);
    pairs[0].tally = pair_tally(1, 1, 8);  // 0 v 1: 11 points each
    pairs[1].tally = pair_tally(0, 10, 0);  // 0 v 2: 2 takes 30
    pairs[2].tally = pair_tally(0, 0, 10);  // 1 v 2: 10 each
    std::vector<Standing> s = rank(3, pairs);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].program, 2u);
    EXPECT_EQ(s[0].score, 40u);
    EXPECT_EQ(s[1].program, 1u);  // 21, before program 0's 11
    EXPECT_EQ(s[1].score, 21u);
    EXPECT_EQ(s[2].program, 0u);
    EXPECT_EQ(s[2].wins, 1u);
    EXPECT_EQ(s[2].losses, 11u);
    EXPECT_EQ(s[2].ties, 8u);
    pairs[1].tally = pair_tally(0, 0, 10);  // now 0 and 1 both score 21, and 2 scores 20
    s = rank(3, pairs);
    EXPECT_EQ(s[0].program, 0u);
    EXPECT_EQ(s[1].program, 1u);
    EXPECT_EQ(s[0].score, s[1].score);
}

// What a table writer writes, as text.
template <class Write>
std::string written(Write write) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&text, &size);
    write(out);
    std::fclose(out);
    std::string s(text, size);
    std::free(text);
    return s;
}

// A benchmark's table is the challenger's, against each program in the order given, with its total
// and score per round over the pairs finished: the others are not ranked by their one pair. A pair
// a stopped run did not finish shows "-" and counts nowhere; a long name widens the column.
TEST(RoundRobin, BenchmarkTableIsTheChallengers) {
    std::vector<PairTally> pairs = challenger_pairs(4);
    pairs[0].tally = pair_tally(1, 1, 8);   // 11 points of 30 against imp
    pairs[1].tally = pair_tally(0, 10, 0);  // none against dwarf
    pairs[2].tally = pair_tally(10, 0, 0);  // 30 against the last
    const std::vector<std::string> names = {"vampire", "imp", "dwarf", "stone"};
    EXPECT_EQ(written([&](std::FILE* out) { write_benchmark(out, pairs, {10, 10, 10}, names, 10, "seed 7"); }),
              "challenger vampire, 10 rounds against each\n"
              "against       wins     losses       ties      score  per round\n"
              "imp              1          1          8         11       1.10\n"
              "dwarf            0         10          0          0       0.00\n"
              "stone           10          0          0         30       3.00\n"
              "total           11         11          8         41       1.37\n"
              "seed 7\n");
    const std::vector<std::string> long_names = {"vampire", "imp", "a_long_name_indeed", "stone"};
    EXPECT_EQ(written([&](std::FILE* out) { write_benchmark(out, pairs, {10, 4, 0}, long_names, 10, ""); }),
              "challenger vampire, 10 rounds against each\n"
              "against                  wins     losses       ties      score  per round\n"
              "imp                         1          1          8         11       1.10\n"
              "a_long_name_indeed          -          -          -          -          -\n"
              "stone                       -          -          -          -          -\n"
              "total                       1          1          8         11       1.10\n");
    EXPECT_EQ(written([&](std::FILE* out) { write_benchmark(out, pairs, {0, 0, 0}, names, 10, ""); }),
              "challenger vampire, 10 rounds against each\n"
              "against       wins     losses       ties      score  per round\n"
              "imp              -          -          -          -          -\n"
              "dwarf            -          -          -          -          -\n"
              "stone            -          -          -          -          -\n"
              "total            0          0          0          0          -\n");
}

}  // namespace

}  // namespace roundrobin_test
