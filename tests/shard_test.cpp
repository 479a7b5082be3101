// Shard files: what a shard writes reads back into the same results, and a damaged line is refused.
#include "mars/battle/shard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace shard_test {

using namespace brant;

namespace {

std::string shard_text(const Settings& o, const std::vector<LoadedProgram>& programs, const std::vector<PairTally>& pairs,
                       bool stopped = false) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    write_shard(out, o, 1, 1, programs, {"one", "two", "three"}, 17, pairs, stopped);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST(Shard, TalliesSurviveTheFileAndDamageIsRefused) {
    std::vector<LoadedProgram> programs(3);
    for (std::size_t i = 0; i < 3; ++i) programs[i].records.assign(i + 1, Record{0, 0x11, 0, 0});  // DAT.F $0, $0
    Settings o;
    o.distance = 100;
    o.rounds = 30;
    std::vector<PairTally> pairs = all_pairs(3);
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        tally_init(pairs[k].tally, 2);
        pairs[k].tally.survived[0][0] = static_cast<uint32_t>(k + 1);
        pairs[k].tally.died[1][1] = static_cast<uint32_t>(k + 1);
        pairs[k].tally.survived[0][1] = pairs[k].tally.survived[1][1] = static_cast<uint32_t>(o.rounds - (k + 1));
    }
    const std::string text = shard_text(o, programs, pairs);
    MergedRoundRobin m;
    std::string error;
    ASSERT_TRUE(merge_shards({{"a", text}}, m, error)) << error;
    EXPECT_EQ(m.names, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(m.seed_line, "seed 17");
    EXPECT_EQ(m.rounds, 30u);
    ASSERT_EQ(m.pairs.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(m.pairs[k].tally.survived, pairs[k].tally.survived) << k;
        EXPECT_EQ(m.pairs[k].tally.died, pairs[k].tally.died) << k;
    }
    // Other code under the same names is another battle.
    std::vector<LoadedProgram> changed = programs;
    changed[2].records[0].a = 1;
    EXPECT_FALSE(merge_shards({{"a", text}, {"b", shard_text(o, changed, {})}}, m, error));
    EXPECT_EQ(error, "b: a shard of another battle: its programs differ from those of a");
    // A pair of programs that the shard does not have.
    std::string bad = text;
    bad.replace(bad.find("pair 1 2"), 8, "pair 1 3");
    EXPECT_FALSE(merge_shards({{"a", bad}}, m, error));
    EXPECT_EQ(error, "a: a pair line is not one of this round robin");
}

// A run stopped before its end writes the pairs it finished and says so; such a shard, one whose
// pair counts do not agree with each other or with the rounds, and one cut within its first line
// are refused.
TEST(Shard, StoppedInconsistentAndCutShardsAreRefused) {
    std::vector<LoadedProgram> programs(3);
    for (std::size_t i = 0; i < 3; ++i) programs[i].records.assign(1, Record{0, 0x11, 0, static_cast<uint16_t>(i)});
    Settings o;
    o.rounds = 4;
    std::vector<PairTally> pairs = all_pairs(3);
    for (PairTally& p : pairs) {
        tally_init(p.tally, 2);
        p.tally.survived[0][1] = p.tally.survived[1][1] = 4;
    }
    const std::string whole = shard_text(o, programs, pairs);
    MergedRoundRobin m;
    std::string error;
    ASSERT_TRUE(merge_shards({{"a", whole}}, m, error)) << error;

    pairs.pop_back();
    const std::string stopped = shard_text(o, programs, pairs, true);
    EXPECT_EQ(stopped.substr(stopped.rfind("pair ")), "pair 0 2 0 4 0 0 4 0\nstopped 2 of 3\n");
    EXPECT_EQ(shard_pairs(3, 1, 1), 3u);
    EXPECT_EQ(shard_pairs(6, 2, 4), 4u);  // pairs 1, 5, 9 and 13 of 15

    auto with_pair = [&](const std::string& counts) {
        std::string text = whole;
        const std::size_t at = text.find("pair 0 1 ") + 9;
        return text.replace(at, text.find('\n', at) - at, counts);
    };
    struct Case {
        const char* what;
        std::string text, error;
    };
    const Case cases[] = {
        {"stopped", stopped, "a: the run of this shard was stopped after 2 of its 3 pairs: run it again"},
        {"sums", with_pair("0 4 1 0 4 0"),
         "a: a pair line whose counts do not add up to the 4 rounds: \"pair 0 1 0 4 1 0 4 0\""},
        {"a win that is no loss", with_pair("1 3 0 1 3 0"),
         "a: a pair line whose counts do not add up to the 4 rounds: \"pair 0 1 1 3 0 1 3 0\""},
        {"cut in the first line", whole.substr(0, 12), "a: the shard is cut short"},
        {"empty", "", "a: not a shard of a round robin"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(merge_shards({{"a", c.text}}, m, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

// The battle line names -S and -P when given, so that shards of other P-spaces or of permuted
// positions do not merge with the others.
TEST(Shard, BattleLineNamesPSpaceSizeAndPermute) {
    auto battle_line = [](const Settings& s) {
        char* buf = nullptr;
        std::size_t size = 0;
        std::FILE* f = open_memstream(&buf, &size);
        LoadedProgram p;
        p.records = {Record{1, 0x11, 0, 1}};
        write_shard(f, s, 1, 1, {p, p}, {"x", "x"}, 1, {}, false);
        std::fclose(f);
        std::string text(buf, size);
        std::free(buf);
        const std::size_t at = text.find("battle ");
        return text.substr(at, text.find('\n', at) - at);
    };
    EXPECT_EQ(battle_line(Settings{.seed = 1}), "battle -r 1 -s 8000 -c 80000 -p 8000 -l 100 -d 100 -g 1");
    EXPECT_EQ(battle_line(Settings{.seed = 1, .pspace_size = 7, .permute = true}),
              "battle -r 1 -s 8000 -c 80000 -p 8000 -l 100 -d 100 -g 1 -S 7 -P");
}

// The program lines of a shard of '94 programs: a mode the '88 cells cannot hold ({ against }) and
// the PIN, which shares P-space, each make another program.
TEST(Shard, HashesOfNinetyFourProgramsSeeTheirModesAndPin) {
    auto program = [](uint8_t amode, std::optional<int64_t> pin) {
        LoadedProgram p;
        p.instructions = {Instruction{.opcode = MOV, .modifier = Modifier::I, .amode = amode, .bmode = 1, .a = 1, .b = 2},
                          Instruction{.opcode = LDP, .modifier = Modifier::AB, .amode = 0, .bmode = 1, .a = 0, .b = -1}};
        p.pin = pin;
        return p;
    };
    auto hash_line = [](const LoadedProgram& p) {
        char* buf = nullptr;
        std::size_t size = 0;
        std::FILE* f = open_memstream(&buf, &size);
        write_shard(f, Settings{.seed = 1}, 1, 1, {p, p}, {"x", "x"}, 1, {}, false);
        std::fclose(f);
        std::string text(buf, size);
        std::free(buf);
        const std::size_t at = text.find("program ");
        return text.substr(at, text.find('\n', at) - at);
    };
    const std::string base = hash_line(program(A_PREDECREMENT, std::nullopt));
    EXPECT_EQ(hash_line(program(A_PREDECREMENT, std::nullopt)), base);
    EXPECT_NE(hash_line(program(A_POSTINCREMENT, std::nullopt)), base);
    EXPECT_NE(hash_line(program(A_PREDECREMENT, 7)), base);
    EXPECT_NE(hash_line(program(A_PREDECREMENT, 7)), hash_line(program(A_PREDECREMENT, 8)));
}

}  // namespace

}  // namespace shard_test
