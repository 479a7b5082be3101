// Running every pair of a round robin and ranking the programs by their scores.
#include "mars/battle/roundrobin.h"

#include <algorithm>
#include <cstring>

#include "mars/battle/battle.h"

namespace brant {

namespace {

// The width of a table's column of names: the longest of `names` and of `heading`.
int name_width(const std::vector<std::string>& names, const char* heading) {
    // The width counts bytes, as the padding of "%-*s" does. Starting from the heading keeps the
    // column wide enough when `names` is empty.
    int width = static_cast<int>(std::strlen(heading));
    for (const std::string& name : names) width = std::max(width, static_cast<int>(name.size()));
    return width;
}

// The numbers of a row: wins, losses, ties, score and score per round over the `rounds` of each
// pair played, to two decimals; "-" in the last when no pair was played, and in all of them when
// `played` is false.
void write_numbers(std::FILE* out, const Standing& s, uint32_t rounds, bool played = true) {
    // The widths match those of the number rows, so the dashes stand under the same headings.
    if (!played) {
        std::fprintf(out, "%10s %10s %10s %10s %10s\n", "-", "-", "-", "-", "-");
        return;
    }
    std::fprintf(out, "%10llu %10llu %10llu %10llu ", static_cast<unsigned long long>(s.wins),
                 static_cast<unsigned long long>(s.losses), static_cast<unsigned long long>(s.ties),
                 static_cast<unsigned long long>(s.score));
    // A program of a stopped run may have finished no pair.
    if (s.pairs == 0)
        std::fprintf(out, "%10s\n", "-");
    else
        std::fprintf(out, "%10.2f\n", static_cast<double>(s.score) / (static_cast<double>(rounds) * s.pairs));
}

// Adds side `k` (0 or 1) of pair `p` to `s`.
void add_side(Standing& s, const PairTally& p, std::size_t k) {
    // `k` is the program's row in the pair's own tally, not its number in the tournament. Counting
    // the pair here gives write_numbers its divisor for the score per round.
    s.wins += wins(p.tally, k);
    s.losses += losses(p.tally, k);
    s.ties += ties(p.tally, k);
    s.score += score(p.tally, k);
    ++s.pairs;
}

}  // namespace

// Each pair appears once, the lower number first: four programs give 0-1, 0-2, 0-3, 1-2, 1-3 and
// 2-3. Fewer than two programs give no pairs. The tallies stay empty until run_pairs fills them.
std::vector<PairTally> all_pairs(std::size_t programs) {
    std::vector<PairTally> pairs;
    for (std::size_t i = 0; i < programs; ++i)
        for (std::size_t j = i + 1; j < programs; ++j) pairs.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(j), {}});
    return pairs;
}

// Program 0 is the first side of each pair, and write_benchmark relies on that when it adds side 0
// as the challenger's.
std::vector<PairTally> challenger_pairs(std::size_t programs) {
    std::vector<PairTally> pairs;
    for (std::size_t j = 1; j < programs; ++j) pairs.push_back({0, static_cast<uint32_t>(j), {}});
    return pairs;
}

// Shards are numbered from 1 and take the indices in turn: of 3 shards, index 5 leaves remainder 2
// and goes to shard 3. With `shards` 0 there is no division and each index belongs.
bool in_shard(std::size_t index, uint32_t shard, uint32_t shards) {
    return shards == 0 || index % shards == shard - 1;
}

// Without a value, run_pairs works out a seed for each pair from its own two programs.
std::optional<int32_t> common_seed(const Settings& s, const std::vector<LoadedProgram>& programs) {
    if (s.fixed_series) return std::nullopt;
    return first_seed(s, programs);
}

std::vector<uint32_t> run_pairs(const Settings& s, const std::vector<LoadedProgram>& programs, std::vector<PairTally>& pairs,
                                const std::optional<int32_t>& seed, const RunHooks& hooks) {
    std::vector<BattleJob> jobs(pairs.size());
    // Sized in full before the loop, since each job's span points into it: growing it later could
    // move the elements and leave earlier spans dangling. It must also live until run_battles
    // returns.
    std::vector<const LoadedProgram*> both(2 * pairs.size());  // each pair's two programs
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const LoadedProgram& a = programs[pairs[k].first];
        const LoadedProgram& b = programs[pairs[k].second];
        both[2 * k] = &a;
        both[2 * k + 1] = &b;
        // Pair 3, for example, views both[6] and both[7], so row 0 of its tally is the pair's
        // `first` and row 1 its `second`.
        jobs[k].programs = std::span<const LoadedProgram* const>(both).subspan(2 * k, 2);
        jobs[k].seed = seed ? *seed : first_seed(s, {a, b});
    }
    run_battles(s, jobs, threads_of(s), nullptr, hooks);
    std::vector<uint32_t> rounds_run;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        // Jobs stand in the order of `pairs`, so the same index links a result to its pair, here
        // and in the vector returned.
        pairs[k].tally = std::move(jobs[k].tally);
        rounds_run.push_back(jobs[k].rounds_run);
    }
    return rounds_run;
}

// Until the sort, a program's standing sits at its own number, which is how the sums find it. The
// sort therefore comes last, and `program` keeps the number afterwards.
std::vector<Standing> rank(std::size_t programs, const std::vector<PairTally>& pairs) {
    std::vector<Standing> s(programs);
    for (std::size_t i = 0; i < programs; ++i) s[i].program = i;
    for (const PairTally& p : pairs) {
        const uint32_t side[2] = {p.first, p.second};
        for (std::size_t k = 0; k < 2; ++k) add_side(s[side[k]], p, k);
    }
    // The sort is stable, so programs with equal scores stay in the order of their numbers.
    std::stable_sort(s.begin(), s.end(), [](const Standing& a, const Standing& b) { return a.score > b.score; });
    return s;
}


void write_ranking(std::FILE* out, const std::vector<Standing>& standings, const std::vector<std::string>& names,
                   uint32_t rounds, const std::string& seed_line) {
    const int width = name_width(names, "program");
    std::fprintf(out, "%4s %-*s %10s %10s %10s %10s %10s\n", "rank", width, "program", "wins", "losses", "ties", "score",
                 "per round");
    for (std::size_t place = 0; place < standings.size(); ++place) {
        // The rank is simply the place in the list, so equal scores still get different ranks. The
        // name is looked up by `program`, as the standings are no longer in the order of `names`.
        std::fprintf(out, "%4zu %-*s ", place + 1, width, names[standings[place].program].c_str());
        write_numbers(out, standings[place], rounds);
    }
    if (!seed_line.empty()) std::fprintf(out, "%s\n", seed_line.c_str());
}

void write_benchmark(std::FILE* out, const std::vector<PairTally>& pairs, const std::vector<uint32_t>& rounds_run,
                     const std::vector<std::string>& names, uint32_t rounds, const std::string& seed_line) {
    std::vector<std::string> others;
    for (const PairTally& p : pairs) others.push_back(names[p.second]);
    // The last row's label shares the column, so it counts towards the width too.
    const int width = std::max(name_width(others, "against"), static_cast<int>(std::strlen(kBenchmarkTotal)));
    std::fprintf(out, "challenger %s, %u rounds against each\n", names[0].c_str(), rounds);
    std::fprintf(out, "%-*s %10s %10s %10s %10s %10s\n", width, "against", "wins", "losses", "ties", "score", "per round");
    Standing total;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        Standing against;
        // A pair cut short shows dashes and stays out of the total. The total's score per round
        // thus divides by full pairs alone: 45 points from 2 finished pairs of 10 rounds give
        // 2.25.
        const bool finished = rounds_run[k] == rounds;
        if (finished) {
            add_side(against, pairs[k], 0);
            add_side(total, pairs[k], 0);
        }
        std::fprintf(out, "%-*s ", width, others[k].c_str());
        write_numbers(out, against, rounds, finished);
    }
    std::fprintf(out, "%-*s ", width, kBenchmarkTotal);
    // If no pair finished, the total shows zeros, with "-" for the score per round.
    write_numbers(out, total, rounds);
    if (!seed_line.empty()) std::fprintf(out, "%s\n", seed_line.c_str());
}

void write_pair_koth(std::FILE* out, const std::vector<PairTally>& pairs) {
    // Each tally holds two programs, so a pair gives two "wins ties" lines, its first program's
    // before its second's.
    for (const PairTally& p : pairs) write_koth(out, p.tally);
}

}  // namespace brant
