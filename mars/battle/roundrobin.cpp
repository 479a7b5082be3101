// Running every pair of a round robin and ranking the programs by their scores.
#include "mars/battle/roundrobin.h"

#include <algorithm>

#include "mars/battle/battle.h"

namespace brant {

std::vector<PairTally> all_pairs(std::size_t programs) {
    std::vector<PairTally> pairs;
    for (std::size_t i = 0; i < programs; ++i)
        for (std::size_t j = i + 1; j < programs; ++j) pairs.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(j), {}});
    return pairs;
}

std::vector<PairTally> challenger_pairs(std::size_t programs) {
    std::vector<PairTally> pairs;
    for (std::size_t j = 1; j < programs; ++j) pairs.push_back({0, static_cast<uint32_t>(j), {}});
    return pairs;
}

bool in_shard(std::size_t index, uint32_t shard, uint32_t shards) {
    return shards == 0 || index % shards == shard - 1;
}

std::optional<int32_t> common_seed(const Settings& s, const std::vector<LoadedProgram>& programs) {
    if (s.fixed_series) return std::nullopt;
    return first_seed(s, programs);
}

std::vector<uint32_t> run_pairs(const Settings& s, const std::vector<LoadedProgram>& programs, std::vector<PairTally>& pairs,
                                const std::optional<int32_t>& seed, const RunHooks& hooks) {
    std::vector<BattleJob> jobs(pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const LoadedProgram& a = programs[pairs[k].first];
        const LoadedProgram& b = programs[pairs[k].second];
        jobs[k].programs = {&a, &b};
        jobs[k].seed = seed ? *seed : first_seed(s, {a, b});
    }
    run_battles(s, jobs, threads_of(s), nullptr, hooks);
    std::vector<uint32_t> rounds_run;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        pairs[k].tally = std::move(jobs[k].tally);
        rounds_run.push_back(jobs[k].rounds_run);
    }
    return rounds_run;
}

std::vector<Standing> rank(std::size_t programs, const std::vector<PairTally>& pairs) {
    std::vector<Standing> s(programs);
    for (std::size_t i = 0; i < programs; ++i) s[i].program = i;
    for (const PairTally& p : pairs) {
        const uint32_t side[2] = {p.first, p.second};
        for (std::size_t k = 0; k < 2; ++k) {
            Standing& st = s[side[k]];
            st.wins += wins(p.tally, k);
            st.losses += losses(p.tally, k);
            st.ties += ties(p.tally, k);
            st.score += score(p.tally, k);
            ++st.pairs;
        }
    }
    std::stable_sort(s.begin(), s.end(), [](const Standing& a, const Standing& b) { return a.score > b.score; });
    return s;
}

void write_ranking(std::FILE* out, const std::vector<Standing>& standings, const std::vector<std::string>& names,
                   uint32_t rounds, const std::string& seed_line) {
    int width = 7;
    for (const std::string& name : names) width = std::max(width, static_cast<int>(name.size()));
    std::fprintf(out, "%4s %-*s %10s %10s %10s %10s %10s\n", "rank", width, "program", "wins", "losses", "ties", "score",
                 "per round");
    for (std::size_t place = 0; place < standings.size(); ++place) {
        const Standing& s = standings[place];
        const double played = static_cast<double>(rounds) * static_cast<double>(s.pairs);
        std::fprintf(out, "%4zu %-*s %10llu %10llu %10llu %10llu ", place + 1, width, names[s.program].c_str(),
                     static_cast<unsigned long long>(s.wins), static_cast<unsigned long long>(s.losses),
                     static_cast<unsigned long long>(s.ties), static_cast<unsigned long long>(s.score));
        // A program of a stopped run may have finished no pair.
        if (s.pairs == 0)
            std::fprintf(out, "%10s\n", "-");
        else
            std::fprintf(out, "%10.2f\n", static_cast<double>(s.score) / played);
    }
    if (!seed_line.empty()) std::fprintf(out, "%s\n", seed_line.c_str());
}

void write_pair_koth(std::FILE* out, const std::vector<PairTally>& pairs) {
    for (const PairTally& p : pairs) write_koth(out, p.tally);
}

}  // namespace brant
