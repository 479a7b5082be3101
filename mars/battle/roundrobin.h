// Round robins: every pair of different programs, each pair's rounds run as its own battle, and
// the programs ranked by their total score.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "mars/battle/battle.h"
#include "mars/battle/loader.h"
#include "mars/battle/results.h"
#include "mars/battle/settings.h"
#include "mars/battle/standing.h"

namespace brant {

// One pair of a round robin: the programs' indexes (first < second, the first at 0 moving first
// in the first round) and the tally of their battle, in that order.
struct PairTally {
    uint32_t first = 0, second = 0;
    Tally tally;
};

// The pairs of `programs` programs in their order: (0,1), (0,2), ..., (1,2), ...
std::vector<PairTally> all_pairs(std::size_t programs);

// The pairs of a benchmark: the first program, the challenger, against each of the others in
// their order: (0,1), (0,2), ..., (0,programs-1).
std::vector<PairTally> challenger_pairs(std::size_t programs);

// Whether pair number `index` (in the order of all_pairs) belongs to share `shard` of `shards`
// (1-based); every pair belongs to share 1 of 1. The shares take the pairs in turn.
bool in_shard(std::size_t index, uint32_t shard, uint32_t shards);

// The seed a round robin uses for all pairs, or with fixed_series (-f) none (each pair takes its
// own from its programs): the same as one battle of all the programs would draw.
std::optional<int32_t> common_seed(const Settings& s, const std::vector<LoadedProgram>& programs);

// Runs the battle of each of `pairs` for `s.rounds` rounds, over `s.threads` threads (0: one per
// core), exactly as `brantm [options] Pi Pj` would with the same seed, and fills their tallies.
// `hooks` (mars/battle/battle.h) numbers its jobs as `pairs` are numbered. Returns the rounds each
// pair ran: fewer than `s.rounds` for pairs cut short by the hooks' stop.
std::vector<uint32_t> run_pairs(const Settings& s, const std::vector<LoadedProgram>& programs, std::vector<PairTally>& pairs,
                                const std::optional<int32_t>& seed, const RunHooks& hooks = {});


// The standings ranked by total score (3 per win, 1 per tie), ties in score in the order given.
std::vector<Standing> rank(std::size_t programs, const std::vector<PairTally>& pairs);

// The ranked table: rank, name, wins, losses, ties, score and score per round played (`rounds`
// in each pair it played) to two decimals, "-" when it played none; then, when `seed_line` is not empty, that line.
void write_ranking(std::FILE* out, const std::vector<Standing>& standings, const std::vector<std::string>& names,
                   uint32_t rounds, const std::string& seed_line);

// The label of a benchmark's last row: the challenger's totals.
constexpr const char* kBenchmarkTotal = "total";

// The table of a benchmark, the challenger's: "challenger NAME, R rounds against each"; then under
// "against", for each of `pairs` (those of challenger_pairs) in order, the other program's name
// and the challenger's wins, losses, ties, score and score per round against it ("-" in each for a
// pair whose `rounds_run` fall short of `rounds`); then the row "total" over the pairs finished;
// then, when `seed_line` is not empty, that line. The others are not ranked: each played one pair.
void write_benchmark(std::FILE* out, const std::vector<PairTally>& pairs, const std::vector<uint32_t>& rounds_run,
                     const std::vector<std::string>& names, uint32_t rounds, const std::string& seed_line);

// For each pair in order, the two lines of `brantm -k` for that pair alone.
void write_pair_koth(std::FILE* out, const std::vector<PairTally>& pairs);

}  // namespace brant
