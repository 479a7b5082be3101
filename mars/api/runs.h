// The runs behind the library's functions and BRANTM's main alike: one battle, and the pairs of a
// round robin or a benchmark, over programs already loaded and settings already checked.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mars/battle/battle.h"
#include "mars/battle/loader.h"
#include "mars/battle/roundrobin.h"
#include "mars/battle/settings.h"
#include "mars/engine/observer.h"

namespace brant {

// One battle as it ran: its tally, the rounds run (fewer than asked when stopped) and its seed.
struct BattleRun {
    Tally tally;
    uint32_t rounds_run = 0;
    int32_t seed = 0;
};

// Runs `s.rounds` rounds of `programs` on `s.threads` threads (0: one per core), from the seed
// the settings give (first_seed). With `recorded`, round `s.recorded_round` runs observed by it
// (run_battles).
BattleRun run_one_battle(const Settings& s, const std::vector<LoadedProgram>& programs, RoundObserver* recorded = nullptr,
                         const RunHooks& hooks = {});

// Runs each of `battles`, the indexes of its programs in `programs`, as run_one_battle would
// (without a recorded round), their rounds shared out over `s.threads` threads together; the hooks
// number the battles as given. Returns the jobs as they ran: each battle's seed, tally (unless
// handed to on_battle) and rounds run, their programs left empty.
std::vector<BattleJob> run_many_battles(const Settings& s, const std::vector<LoadedProgram>& programs,
                                        std::span<const std::span<const std::size_t>> battles, const RunHooks& hooks);

// Pairs as they ran: each pair's tally, the rounds each ran, and the seed all pairs share (none
// with fixed_series (-f), where each pair takes its own from its programs).
struct PairsRun {
    std::vector<PairTally> pairs;
    std::vector<uint32_t> rounds_run;
    std::optional<int32_t> seed;
};

// Runs each of `pairs` (from all_pairs or challenger_pairs) as a battle of `s.rounds` rounds, with
// the seed a round robin of `programs` takes (common_seed); the hooks number pairs as given.
PairsRun run_pair_battles(const Settings& s, const std::vector<LoadedProgram>& programs, std::vector<PairTally> pairs,
                          const RunHooks& hooks);

}  // namespace brant
