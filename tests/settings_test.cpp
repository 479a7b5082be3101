// A battle's settings: the defaults that follow other settings, and each fault the checks find,
// worded with the options' names and with other names alike.
#include "mars/battle/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mars/engine/rules86.h"
#include "mars/engine/rules88.h"

namespace settings_test {

using namespace brant;

namespace {

// Both values are derived when asked for: the task limit comes from the rule set and the distance
// from the maximum length, until a setting of their own replaces them.
TEST(Settings, TaskLimitAndDistanceFollowTheRulesAndTheLength) {
    Settings s;
    // The '94 and the '88 rules both have a default limit of 8000, so this line alone does not
    // tell which of the two a fresh Settings holds.
    EXPECT_EQ(task_limit_of(s), kTaskLimit88);
    EXPECT_EQ(distance_of(s), 100u);
    s.rules = &kRules86;
    s.max_length = 300;
    EXPECT_EQ(task_limit_of(s), kTaskLimit86);
    EXPECT_EQ(distance_of(s), 300u);
    // The rules are still '86 and the length still 300 here, so a derived value that won over an
    // explicit one would show as 64 or 300.
    s.task_limit = 5;
    s.distance = 400;
    EXPECT_EQ(task_limit_of(s), 5u);
    EXPECT_EQ(distance_of(s), 400u);
}

// Every kind of fault, with the words of the command line and with names joined by '='.
TEST(Settings, FaultsAsDataWordedByEachFront) {
    // The names are matched to settings by position, so their order matters. The last string joins
    // a name to its value: "coresize=1" here, where the command line has "-s 1".
    const SettingNames keywords{{"rounds", "coresize", "cycles", "processes", "max_length", "distance",
                                 "fixed_position", "seed", "fixed_series", "rules", "threads", "recorded_round"},
                                "="};
    struct Case {
        std::function<void(Settings&)> change;
        std::size_t programs;
        // The option that has programs battle two at a time, or null when they all share one core.
        const char* pairs;
        SettingFault::Kind kind;
        // Null when no fault is expected; `kind` is then not looked at.
        const char* options;
        const char* named;
    };
    using Kind = SettingFault::Kind;
    // Some rows depend on the order of the checks or on sums. A core size of 1 could not hold two
    // programs either, yet the range fault must be the one reported. Three programs 100 apart need
    // 300 cells, more than 250, but a pair needs only 200. Position 7950 is above 8000 - 100 =
    // 7900, and the seed suggested for it is 7950 - 100 = 7850; position 50 is too low, so no seed
    // is suggested.
    const Case cases[] = {
        {[](Settings& s) { s.coresize = 1; }, 2, nullptr, Kind::out_of_range,
         "-s 1: the core size must be from 2 to 65535", "coresize=1: the core size must be from 2 to 65535"},
        {[](Settings& s) { s.task_limit = int64_t{1} << 40; }, 2, nullptr, Kind::out_of_range,
         "-p 1099511627776: the number of processes must be from 1 to 16777216",
         "processes=1099511627776: the number of processes must be from 1 to 16777216"},
        {[](Settings& s) { s.threads = -1; }, 2, nullptr, Kind::out_of_range,
         "-j -1: the number of threads must be from 1 to 1024", "threads=-1: the number of threads must be from 1 to 1024"},
        {[](Settings& s) { s.rules = nullptr; }, 2, nullptr, Kind::unknown_rules, "--rules : the rules are 94, 88 or 86",
         "rules=: the rules are 94, 88 or 86"},
        {[](Settings& s) { s.distance = 50; }, 2, nullptr, Kind::distance_below_length,
         "-d 50: the minimum distance must be at least the maximum length (-l 100)",
         "distance=50: the minimum distance must be at least the maximum length (max_length=100)"},
        {[](Settings& s) { s.coresize = 250; }, 3, nullptr, Kind::core_too_small,
         "-s 250: the core is too small for 3 programs 100 apart (-d)",
         "coresize=250: the core is too small for 3 programs 100 apart (distance)"},
        {[](Settings& s) { s.coresize = 250; }, 3, "--round-robin", Kind::out_of_range, nullptr, nullptr},
        {[](Settings& s) {
             // Two of the three are enough for the fault, and the message still names all three.
             s.seed = 1;
             s.fixed_series = true;
         }, 2, nullptr, Kind::exclusive, "-F, -g and -f exclude each other",
         "fixed_position, seed and fixed_series exclude each other"},
        {[](Settings& s) { s.fixed_position = 7950; }, 2, nullptr, Kind::position,
         "-F 7950: the position must be from the minimum distance 100 to the core size less it, 7900; -g 7850 wraps "
         "it round as the reference simulator does",
         "fixed_position=7950: the position must be from the minimum distance 100 to the core size less it, 7900; "
         "seed=7850 wraps it round as the reference simulator does"},
        {[](Settings& s) { s.fixed_position = 50; }, 2, nullptr, Kind::position,
         "-F 50: the position must be from the minimum distance 100 to the core size less it, 7900",
         "fixed_position=50: the position must be from the minimum distance 100 to the core size less it, 7900"},
        {[](Settings&) {}, 0, nullptr, Kind::no_programs, "no object file given", "no object file given"},
        {[](Settings&) {}, 37, nullptr, Kind::too_many_programs, "37 object files: at most 36 can battle",
         "37 object files: at most 36 can battle"},
        {[](Settings&) {}, 1, "--benchmark", Kind::too_few_for_pairs, "--benchmark needs at least two object files",
         "--benchmark needs at least two object files"},
    };
    for (const Case& c : cases) {
        Settings s;
        c.change(s);
        const std::optional<SettingFault> fault = check_settings(s, c.programs, c.pairs);
        if (!c.options) {
            // The message is built only if the expectation fails, which means `fault` holds a
            // value to dereference.
            EXPECT_FALSE(fault) << fault_message(*fault, kOptionNames);  // two at a time fit
            continue;
        }
        // An assertion, since the lines below dereference `fault`; a failure here ends the test
        // and leaves the later cases unrun.
        ASSERT_TRUE(fault) << c.options;
        EXPECT_EQ(fault->kind, c.kind) << c.options;
        EXPECT_EQ(fault_message(*fault, kOptionNames), c.options);
        EXPECT_EQ(fault_message(*fault, keywords), c.named);
    }
    EXPECT_FALSE(check_settings(Settings{}, 2, nullptr));
    // Zero is a valid seed, unlike the recorded round below, which counts from 1.
    EXPECT_FALSE(check_range(Setting::seed, 0));
    EXPECT_EQ(fault_message(*check_range(Setting::recorded_round, 0), kOptionNames),
              "--round 0: the round must be from 1 to 2147483647");
}

}  // namespace

}  // namespace settings_test
