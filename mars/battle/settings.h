// What decides a battle's rounds: the limits, the positions' seed and the rules. BRANTM's front
// fills them in from its command line (mars/front/options.h); nothing in the battle reads the
// command line itself.
#pragma once

#include <cstdint>
#include <optional>

#include "mars/engine/rules88.h"
#include "mars/engine/ruleset.h"

namespace brant {

struct BattleSettings {
    uint32_t rounds = 1;
    uint32_t coresize = 8000;
    uint32_t cycles = 80000;      // turns of each program before a round is a tie
    uint32_t processes = kTaskLimit88;  // the task limit: the most tasks one program may have
    uint32_t max_length = 100;    // instructions in one program
    uint32_t distance = 100;      // least distance between programs
    std::optional<uint32_t> fixed_position;  // the second program's position in the first round
    std::optional<int32_t> seed;             // the position generator's first state
    bool fixed_series = false;    // the seed is taken from the programs themselves
    const RuleSet* rules = &kRules88;
    uint32_t threads = 0;         // threads to run rounds on; 0 for one per core
    uint32_t recorded_round = 1;  // the round a recorder records, from 1
};

}  // namespace brant
