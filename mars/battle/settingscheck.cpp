// Checking a battle's settings, with the messages BRANTM prints.
#include "mars/battle/settingscheck.h"

#include <cstdio>

#include "mars/engine/rules86.h"
#include "mars/engine/rules88.h"
#include "common/reason.h"

namespace brant {

namespace {

}  // namespace

// Checks settings and, when one fails, puts the message in the caller's error string; a check that
// passes leaves the string alone. check_range tests one number against its limits, both included,
// while check_between compares values with each other. It stops at the first fault, and its later
// tests rely on the earlier ones having passed.
std::string range_message(const SettingRange& range, const std::string& form, const std::string& text) {
    return form + " " + text + ": the " + range.what + " must be from " + std::to_string(range.low) + " to " +
           std::to_string(range.high);
}

bool check_range(const SettingRange& range, int64_t value, std::string& error) {
    if (value >= range.low && value <= range.high) return true;
    error = range_message(range, range.form, std::to_string(value));
    return false;
}

const RuleSet* rule_set_named(const std::string& name, std::string& error) {
    for (const RuleSet* rules : {&kRules88, &kRules86})
        if (name == rules->name) return rules;
    // Failure is reported by the null pointer, so only the message refuse writes matters here.
    refuse(error, "--rules %s: the rules are 86 or 88", name.c_str());
    return nullptr;
}

bool check_between(const BattleSettings& s, std::size_t together, std::string& error) {
    // Programs no longer than max_length cannot overlap when their first cells are at least this
    // far apart.
    if (s.distance < s.max_length)
        return refuse(error, "-d %u: the minimum distance must be at least the maximum length (-l %u)", s.distance,
                      s.max_length);
    // The product is taken in 64 bits so that it cannot wrap. At distance 100 a core of 8000 holds
    // 80 programs, and 81 are refused. For two programs this also keeps the modulus in
    // draw_positions, coresize + 1 - 2 * distance, at 1 or more.
    const uint64_t needed = static_cast<uint64_t>(s.distance) * together;
    if (needed > s.coresize)
        return refuse(error, "-s %u: the core is too small for %zu programs %u apart (-d)", s.coresize, together,
                      s.distance);
    // Each flag adds 0 or 1, so a sum above 1 means that at least two were given.
    const int exclusive = s.fixed_position.has_value() + s.seed.has_value() + s.fixed_series;
    if (exclusive > 1) return refuse(error, "-F, -g and -f exclude each other");
    if (s.fixed_position && (*s.fixed_position < s.distance || *s.fixed_position > s.coresize - s.distance)) {
        // With the default sizes, 7950 is past the last position, 7900, and the message offers -g
        // 7850, which draw_positions turns into 100 + 7850 % 7801 = 149. A position below the
        // distance gets no such hint, as the unsigned difference would wrap.
        refuse(error, "-F %u: the position must be from the minimum distance %u to the core size less it, %u",
               *s.fixed_position, s.distance, s.coresize - s.distance);
        // The reference simulator wraps a position past the end; a seed wraps the same way, and
        // -F n is -g n less the distance.
        if (*s.fixed_position > s.distance)
            error += "; -g " + std::to_string(*s.fixed_position - s.distance) + " wraps it round as the reference "
                     "simulator does";
        return false;
    }
    return true;
}

bool check_program_count(std::size_t programs, const char* pairs_option, std::string& error) {
    if (pairs_option && programs < 2) return refuse(error, "%s needs at least two object files", pairs_option);
    // The cap is for programs sharing one core; pairs meet two at a time, so their list may be
    // longer.
    if (!pairs_option && programs > kMaxPrograms)
        return refuse(error, "%zu object files: at most %zu can battle", programs, kMaxPrograms);
    return true;
}

}  // namespace brant
