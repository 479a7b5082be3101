// The checks of a battle's settings and their messages, said once for BRANTM's options and the
// library alike: each number's range, the rules by name, and the checks between the values.
// Messages name the values as BRANTM's options do (-r, -d, --rules).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "mars/battle/settings.h"
#include "mars/engine/core.h"
#include "mars/engine/ruleset.h"

namespace brant {

// The most programs in one battle.
constexpr std::size_t kMaxPrograms = 36;

// One number's range, and how a message names it: "-r 0: the number of rounds must be from 1 to
// 2147483647".
struct SettingRange {
    const char* form;  // the option that gives it
    const char* what;
    int64_t low, high;
};

constexpr SettingRange kRoundsRange{"-r", "number of rounds", 1, 2147483647};
constexpr SettingRange kCoreSizeRange{"-s", "core size", kMinCoreSize, kMaxCoreSize};
constexpr SettingRange kCyclesRange{"-c", "number of cycles", 1, 2147483647};
constexpr SettingRange kProcessesRange{"-p", "number of processes", 1, 1 << 24};
constexpr SettingRange kLengthRange{"-l", "maximum length", 1, kMaxCoreSize};
constexpr SettingRange kDistanceRange{"-d", "minimum distance", 1, kMaxCoreSize};
constexpr SettingRange kPositionRange{"-F", "position", 0, kMaxCoreSize};
constexpr SettingRange kSeedRange{"-g", "seed", 0, 2147483646};
constexpr SettingRange kThreadsRange{"-j", "number of threads", 1, 1024};
constexpr SettingRange kRecordedRoundRange{"--round", "round", 1, 2147483647};

// The message for `text`, given as `form`, out of `range`.
std::string range_message(const SettingRange& range, const std::string& form, const std::string& text);

// Whether `value` is in `range`; if not, `error` says so as for the option.
bool check_range(const SettingRange& range, int64_t value, std::string& error);

// The rule set named `name` ("88" or "86"); nullptr with `error` set for any other.
const RuleSet* rule_set_named(const std::string& name, std::string& error);

// The checks between the values of `s`, its defaults filled in, for battles of `together`
// programs at a time: the distance against the length, the core against the distance, the
// fixed position, the seed and fixed_series excluding each other, and the fixed position's range.
bool check_between(const BattleSettings& s, std::size_t together, std::string& error);

// The check of how many programs battle: at most kMaxPrograms in one battle; at least two for
// the pairs of `pairs_option` (--round-robin, --benchmark), or nullptr for one battle.
bool check_program_count(std::size_t programs, const char* pairs_option, std::string& error);

}  // namespace brant
