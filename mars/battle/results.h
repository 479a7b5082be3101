// The results of a series of rounds: how each program ended each round, and how they are shown.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mars/engine/simulator.h"

namespace brant {

// For each program, the rounds it ended alive and the rounds it died, by the number of
// programs alive at that moment (index 0: one alive, itself).
struct Tally {
    std::vector<std::vector<uint32_t>> survived, died;
};

void tally_init(Tally& t, std::size_t programs);
void tally_round(Tally& t, const RoundEnd& end);

// The score of a program: each round it ended alive among S counts (N*N-1)/S points, for N
// programs in the battle (with two: 3 for a win and 1 for a tie).
uint64_t score(const Tally& t, std::size_t program);

// Wins (rounds it alone survived), ties (rounds it ended alive among others, or alone when it
// battled alone) and losses (rounds it died).
uint64_t wins(const Tally& t, std::size_t program);
uint64_t ties(const Tally& t, std::size_t program);
uint64_t losses(const Tally& t, std::size_t program);

// One line per program as the KotH servers take them: with two programs, "wins ties"; with
// another number, the score, the rounds it ended alive among 1, 2, ... programs and its deaths.
void write_koth(std::FILE* out, const Tally& t);

// A table of the programs' names, wins, losses, ties and scores; then, when `seed_line` is not
// empty, that line.
void write_summary(std::FILE* out, const Tally& t, const std::vector<std::string>& names, const std::string& seed_line);

}  // namespace brant
