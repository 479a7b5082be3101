// Shard files: what a shard writes reads back into the same results, and a damaged line is refused.
#include "mars/battle/shard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace brant;

namespace {

std::string shard_text(const BattleSettings& o, const std::vector<Program>& programs, const std::vector<PairResult>& pairs) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    write_shard(out, o, 1, 1, programs, {"one", "two", "three"}, 17, pairs);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST(Shard, TalliesSurviveTheFileAndDamageIsRefused) {
    std::vector<Program> programs(3);
    for (std::size_t i = 0; i < 3; ++i) programs[i].records.assign(i + 1, Record{0, 0x11, 0, 0});  // DAT.F $0, $0
    BattleSettings o;
    o.distance = 100;
    std::vector<PairResult> pairs = all_pairs(3);
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        tally_init(pairs[k].tally, 2);
        pairs[k].tally.survived[0][0] = static_cast<uint32_t>(k + 1);
        pairs[k].tally.died[1][1] = static_cast<uint32_t>(k + 1);
        pairs[k].tally.survived[0][1] = pairs[k].tally.survived[1][1] = static_cast<uint32_t>(10 * k);
    }
    const std::string text = shard_text(o, programs, pairs);
    MergedRoundRobin m;
    std::string error;
    ASSERT_TRUE(merge_shards({{"a", text}}, m, error)) << error;
    EXPECT_EQ(m.names, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(m.seed_line, "seed 17");
    EXPECT_EQ(m.rounds, 1u);
    ASSERT_EQ(m.pairs.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(m.pairs[k].tally.survived, pairs[k].tally.survived) << k;
        EXPECT_EQ(m.pairs[k].tally.died, pairs[k].tally.died) << k;
    }
    // Other code under the same names is another battle.
    std::vector<Program> changed = programs;
    changed[2].records[0].a = 1;
    EXPECT_FALSE(merge_shards({{"a", text}, {"b", shard_text(o, changed, {})}}, m, error));
    EXPECT_EQ(error, "b: a shard of another battle: its programs differ from those of a");
    // A pair of programs that the shard does not have.
    std::string bad = text;
    bad.replace(bad.find("pair 1 2"), 8, "pair 1 3");
    EXPECT_FALSE(merge_shards({{"a", bad}}, m, error));
    EXPECT_EQ(error, "a: a pair line is not one of this round robin");
}

}  // namespace
