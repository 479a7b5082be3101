// A battle's settings: the one type that the command line, the library and Python fill in, with
// its defaults, the ranges of its values and their checks. A check returns its fault as data
// (which setting, its value, its limits); each front words it with its own names for the settings.
// This header stands alone (the library installs it beside brant.h): the rule set is only named.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace brant {

struct RuleSet;  // mars/engine/ruleset.h

// The rules a battle runs when none are named (the registry, mars/engine/rulesets.h).
extern const RuleSet* const kDefaultRules;

// What decides a battle's rounds. Numbers are held as given (64 bits, as the library and Python
// receive them), and are within their ranges once check_settings has passed them.
struct Settings {
    int64_t rounds = 1;
    int64_t coresize = 8000;
    int64_t cycles = 80000;                   // turns of each program before a round is a tie
    std::optional<int64_t> task_limit{};      // the most tasks of one program; else the rules' default (task_limit_of)
    int64_t max_length = 100;                 // instructions in one program
    std::optional<int64_t> distance{};        // least distance between programs; else the maximum length (distance_of)
    std::optional<int64_t> fixed_position{};  // the second program's position in the first round
    std::optional<int64_t> seed{};            // the position generator's first state; else drawn at random
    bool fixed_series = false;                // the seed is taken from the programs themselves
    const RuleSet* rules = kDefaultRules;     // found by name in the registry (find_rule_set)
    int64_t threads = 0;                      // threads to run rounds on; 0 for one per core
    int64_t recorded_round = 1;               // the round a recorder records, from 1
    std::optional<int64_t> pspace_size{};     // cells of each program's P-space ('94 rules); else pspace_size_of's default
    bool permute = false;                     // two programs in every order and position, in turn (permuted_rounds)
};

// The task limit: as given, or the rules' default.
uint32_t task_limit_of(const Settings& s);

// The least distance between programs: as given, or the maximum length.
uint32_t distance_of(const Settings& s);

// The cells of each program's P-space: as given, or the core size divided by its largest divisor
// up to 16 (500 for 8,000 cells).
uint32_t pspace_size_of(const Settings& s);

// The rounds that run every order and position of two programs once (permute): two orders times
// each position from the distance to the core size less it.
int64_t permuted_rounds(const Settings& s);

// The settings a check may find fault with, as each front names them in its messages.
enum class Setting {
    rounds, coresize, cycles, task_limit, max_length, distance, fixed_position, seed, fixed_series, rules, threads,
    recorded_round, pspace_size, permute,
};
constexpr std::size_t kSettingCount = 14;

// The most programs in one battle.
constexpr std::size_t kMaxPrograms = 36;

// What a number setting must be: what it is called in a message ("the core size") and its range.
struct SettingRange {
    const char* what;
    int64_t low, high;
};

// The range of a number setting.
SettingRange range_of(Setting setting);

// A fault in the settings or in the number of programs, as data.
struct SettingFault {
    enum class Kind {
        out_of_range,           // `value` outside `low` to `high`
        unknown_rules,          // `value` names no rule set
        distance_below_length,  // the distance `value` below the maximum length, `low`
        core_too_small,         // the core size `value` holds no `programs` programs `low` apart
        exclusive,              // more than one of the fixed position, the seed and fixed_series
        position,               // the fixed position `value` outside `low` (the distance) to `high`
        no_programs,
        too_many_programs,      // `programs`, more than `high`
        too_few_for_pairs,      // `programs`, fewer than two for the pairs of `pairs`
        permute_not_two,        // permute with `programs` programs in one battle, not two
    };
    Kind kind = Kind::out_of_range;
    Setting setting = Setting::rounds;
    std::string value{};       // as given
    int64_t low = 0, high = 0;
    std::size_t programs = 0;
    const char* pairs = nullptr;  // what asks for pairs, as the caller names it ("--round-robin")
};

// How a front names the settings in its messages: a name for each (in the order of Setting), and
// what joins a name to a value ("-s 1", "coresize=1").
struct SettingNames {
    const char* names[kSettingCount];
    const char* joiner;
};

// BRANTM's options, which its messages and the library's name.
extern const SettingNames kOptionNames;

// The fault as a message, the settings named by `names`:
// "-s 1: the core size must be from 2 to 65535", "coresize=1: the core size must be from 2 to 65535".
std::string fault_message(const SettingFault& fault, const SettingNames& names);

// The fault of a number setting given as `text`, out of its range.
SettingFault out_of_range(Setting setting, const std::string& text);

// Whether `value` is in the range of `setting`; the fault when not.
std::optional<SettingFault> check_range(Setting setting, int64_t value);

// The check of how many programs battle: at least one; at most kMaxPrograms in one battle; at
// least two for the pairs of `pairs` (as the caller names them), or nullptr for one battle.
std::optional<SettingFault> check_programs(std::size_t programs, const char* pairs);

// The checks between the values of `s`, whose values are in range, for battles of `together`
// programs at a time: the distance against the length, the core against the distance, the fixed
// position, the seed and fixed_series excluding each other, the fixed position's range, the
// P-space within the core, and permute for two programs alone.
std::optional<SettingFault> check_between(const Settings& s, std::size_t together);

// Every check, in order: each number's range, the rules, the programs (check_programs), then
// check_between for two programs at a time when `pairs` is given, else all of them.
std::optional<SettingFault> check_settings(const Settings& s, std::size_t programs, const char* pairs);

}  // namespace brant
