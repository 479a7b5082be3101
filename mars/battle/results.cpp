// Counting round results and writing them as a summary or as KotH lines.
#include "mars/battle/results.h"

#include <algorithm>

namespace brant {

// Both tables become square, a row per program and a column per number alive less one, all zero.
// The other functions take the number of programs from survived.size(), so this comes before the
// first tally_round.
void tally_init(Tally& t, std::size_t programs) {
    // Row by row, so that a tally used again keeps its room.
    for (std::vector<std::vector<uint32_t>>* counts : {&t.survived, &t.died}) {
        counts->resize(programs);
        for (std::vector<uint32_t>& row : *counts) row.assign(programs, 0);
    }
}

// A died_among of 0 marks a program still alive at the end. Each call adds one to a single cell
// per program, so a program's two rows together sum to the rounds counted.
void tally_round(Tally& t, const RoundEnd& end) {
    for (std::size_t i = 0; i < t.survived.size(); ++i) {
        // The count is turned into an index from 0: a survivor of a round with end.alive 2 goes to
        // survived[i][1]. A survivor implies end.alive of at least 1, without which the index
        // would wrap.
        if (end.died_among[i] == 0)
            ++t.survived[i][end.alive - 1];
        else
            ++t.died[i][end.died_among[i] - 1];
    }
}

uint64_t score(const Tally& t, std::size_t program) {
    const uint64_t n = t.survived.size();
    uint64_t total = 0;
    // The division drops its remainder: with three programs n * n - 1 is 8, so surviving among 1,
    // 2 or 3 earns 8, 4 or 2 points.
    for (uint64_t s = 1; s <= n; ++s) total += t.survived[program][s - 1] * ((n * n - 1) / s);
    return total;
}

uint64_t wins(const Tally& t, std::size_t program) {
    return t.survived.size() > 1 ? t.survived[program][0] : 0;
}

uint64_t ties(const Tally& t, std::size_t program) {
    uint64_t total = 0;
    for (uint32_t v : t.survived[program]) total += v;
    // The row's sum includes the wins, so they are taken off. For a program alone wins() is 0,
    // which leaves all its survived rounds as ties.
    return total - wins(t, program);
}

uint64_t losses(const Tally& t, std::size_t program) {
    uint64_t total = 0;
    for (uint32_t v : t.died[program]) total += v;
    return total;
}

void write_koth(std::FILE* out, const Tally& t) {
    const std::size_t n = t.survived.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (n == 2) {
            std::fprintf(out, "%u %u\n", t.survived[i][0], t.survived[i][1]);
            continue;
        }
        std::fprintf(out, "%llu ", static_cast<unsigned long long>(score(t, i)));
        for (std::size_t s = 0; s < n; ++s) {
            // Alone in the core, a death is counted with the rounds ended alone.
            uint64_t v = t.survived[i][s] + (n == 1 ? t.died[i][0] : 0);
            std::fprintf(out, "%llu ", static_cast<unsigned long long>(v));
        }
        // With one program the deaths are already in the column before, so a 0 here keeps them
        // from being counted twice.
        std::fprintf(out, "%llu\n", static_cast<unsigned long long>(n == 1 ? 0 : losses(t, i)));
    }
}

void write_summary(std::FILE* out, const Tally& t, const std::vector<std::string>& names, const std::string& seed_line) {
    int width = 7;
    for (const std::string& name : names) width = std::max(width, static_cast<int>(name.size()));
    std::fprintf(out, "%-*s %10s %10s %10s %10s\n", width, "program", "wins", "losses", "ties", "score");
    for (std::size_t i = 0; i < names.size(); ++i)
        std::fprintf(out, "%-*s %10llu %10llu %10llu %10llu\n", width, names[i].c_str(),
                     static_cast<unsigned long long>(wins(t, i)), static_cast<unsigned long long>(losses(t, i)),
                     static_cast<unsigned long long>(ties(t, i)), static_cast<unsigned long long>(score(t, i)));
    if (!seed_line.empty()) std::fprintf(out, "%s\n", seed_line.c_str());
}

}  // namespace brant
