// A battle's settings: their defaults that follow from other settings, their ranges, their checks,
// and the words of each fault, with the settings named as the front names them.
#include "mars/battle/settings.h"

#include "mars/engine/core.h"
#include "mars/engine/pspace.h"
#include "mars/engine/ruleset.h"
#include "mars/engine/rulesets.h"

namespace brant {

namespace {

// Each number setting's range, in the order of Setting; none for those that are not numbers.
constexpr SettingRange kRanges[kSettingCount] = {
    {"number of rounds", 1, 2147483647},
    {"core size", kMinCoreSize, kMaxCoreSize},
    {"number of cycles", 1, 2147483647},
    {"number of processes", 1, 1 << 24},
    {"maximum length", 1, kMaxCoreSize},
    {"minimum distance", 1, kMaxCoreSize},
    {"position", 0, kMaxCoreSize},
    {"seed", 0, 2147483646},
    {nullptr, 0, 0},  // fixed_series
    {nullptr, 0, 0},  // rules
    {"number of threads", 1, 1024},
    {"round", 1, 2147483647},
    {"P-space size", 1, kMaxCoreSize},  // and at most the core size (check_between)
    {nullptr, 0, 0},  // permute
};

// The value of a Setting is used directly as an index, so a front's names, like the rows of
// kRanges, must stay in the order of the enum.
std::string name_of(const SettingNames& names, Setting setting) { return names.names[static_cast<std::size_t>(setting)]; }

// A setting with its value, as a front writes it: "-s 1", "coresize=1".
std::string named(const SettingNames& names, Setting setting, const std::string& value) {
    return name_of(names, setting) + names.joiner + value;
}

std::string named(const SettingNames& names, Setting setting, int64_t value) {
    return named(names, setting, std::to_string(value));
}

// A fault holds its value as text, so the number is converted here; kinds without limits leave
// both at 0.
SettingFault fault(SettingFault::Kind kind, Setting setting, int64_t value, int64_t low = 0, int64_t high = 0) {
    return SettingFault{.kind = kind, .setting = setting, .value = std::to_string(value), .low = low, .high = high};
}

}  // namespace

// Inserting a setting in the enum shifts each later entry here, and messages would then blame the
// wrong option.
const SettingNames kOptionNames{{"-r", "-s", "-c", "-p", "-l", "-d", "-F", "-g", "-f", "--rules", "-j", "--round", "-S", "-P"}, " "};

uint32_t task_limit_of(const Settings& s) {
    // The rule set is read only when no task limit is given, and must not be null then.
    return static_cast<uint32_t>(s.task_limit ? *s.task_limit : s.rules->default_task_limit);
}

// The narrowing to 32 bits loses nothing once check_range has passed both values.
uint32_t distance_of(const Settings& s) { return static_cast<uint32_t>(s.distance ? *s.distance : s.max_length); }

uint32_t pspace_size_of(const Settings& s) {
    return s.pspace_size ? static_cast<uint32_t>(*s.pspace_size) : default_pspace_size(static_cast<uint32_t>(s.coresize));
}

// With 8000 cells and distance 100, the positions 100 to 7900 are 7801, so 15602 rounds. A core of
// exactly twice the distance leaves one position and 2 rounds; a smaller one gives 0 or less,
// which check_between refuses for two programs.
int64_t permuted_rounds(const Settings& s) { return 2 * (s.coresize - 2 * static_cast<int64_t>(distance_of(s)) + 1); }

SettingRange range_of(Setting setting) { return kRanges[static_cast<std::size_t>(setting)]; }

SettingFault out_of_range(Setting setting, const std::string& text) {
    // The text is kept as it came, so the message can quote input that was never turned into a
    // number.
    const SettingRange range = range_of(setting);
    return SettingFault{.kind = SettingFault::Kind::out_of_range, .setting = setting, .value = text,
                        .low = range.low, .high = range.high};
}

std::optional<SettingFault> check_range(Setting setting, int64_t value) {
    const SettingRange range = range_of(setting);
    // Both ends of the range are allowed.
    if (value >= range.low && value <= range.high) return std::nullopt;
    return out_of_range(setting, std::to_string(value));
}

std::string fault_message(const SettingFault& f, const SettingNames& names) {
    using Kind = SettingFault::Kind;
    switch (f.kind) {
    case Kind::out_of_range:
        // The limits come from the fault and not from kRanges, because check_between lowers the
        // upper limit of the P-space to the core size.
        return named(names, f.setting, f.value) + ": the " + range_of(f.setting).what + " must be from " +
               std::to_string(f.low) + " to " + std::to_string(f.high);
    case Kind::unknown_rules:
        return named(names, Setting::rules, f.value) + ": the rules are " + rule_set_names();
    case Kind::distance_below_length:
        // Here `low` carries the maximum length, shown as a setting of its own: "-d 50: ... (-l
        // 100)".
        return named(names, Setting::distance, f.value) +
               ": the minimum distance must be at least the maximum length (" +
               named(names, Setting::max_length, f.low) + ")";
    case Kind::core_too_small:
        return named(names, Setting::coresize, f.value) + ": the core is too small for " +
               std::to_string(f.programs) + " programs " + std::to_string(f.low) + " apart (" +
               name_of(names, Setting::distance) + ")";
    case Kind::exclusive:
        return name_of(names, Setting::fixed_position) + ", " + name_of(names, Setting::seed) + " and " +
               name_of(names, Setting::fixed_series) + " exclude each other";
    case Kind::position: {
        std::string message = named(names, Setting::fixed_position, f.value) +
                              ": the position must be from the minimum distance " + std::to_string(f.low) +
                              " to the core size less it, " + std::to_string(f.high);
        // The reference simulator wraps a position past the end; a seed wraps the same way, and
        // a fixed position n is the seed n less the distance.
        const int64_t position = std::stoll(f.value);
        // With 8000 cells and distance 100, position 7950 is past 7900 and the message offers seed
        // 7850. A position below the distance gets no such hint, since its seed would be negative.
        if (position > f.low)
            message += "; " + named(names, Setting::seed, position - f.low) +
                       " wraps it round as the reference simulator does";
        return message;
    }
    case Kind::no_programs:
        return "no object file given";
    case Kind::too_many_programs:
        return std::to_string(f.programs) + " object files: at most " + std::to_string(f.high) + " can battle";
    case Kind::too_few_for_pairs:
        return std::string(f.pairs) + " needs at least two object files";
    case Kind::permute_not_two:
        return name_of(names, Setting::permute) + " runs every order and position of two programs: " +
               std::to_string(f.programs) + (f.programs == 1 ? " is" : " are") + " given";
    }
    // Each kind returns from its own case, so this is reached only by a value outside the enum.
    return "";
}

std::optional<SettingFault> check_programs(std::size_t programs, const char* pairs) {
    using Kind = SettingFault::Kind;
    // No programs at all is reported first, even when pairs are asked for.
    if (programs == 0) return SettingFault{.kind = Kind::no_programs};
    if (pairs && programs < 2) return SettingFault{.kind = Kind::too_few_for_pairs, .programs = programs, .pairs = pairs};
    // The upper limit does not apply to pairs, whose battles hold two programs each however many
    // are given.
    if (!pairs && programs > kMaxPrograms)
        return SettingFault{.kind = Kind::too_many_programs, .high = kMaxPrograms, .programs = programs};
    return std::nullopt;
}

std::optional<SettingFault> check_between(const Settings& s, std::size_t together) {
    using Kind = SettingFault::Kind;
    // A distance left out equals the maximum length here, so the first check can fail only for a
    // distance given explicitly.
    const int64_t distance = distance_of(s);
    if (distance < s.max_length) return fault(Kind::distance_below_length, Setting::distance, distance, s.max_length);
    // An exact fit passes: at distance 250, 32 programs fill 8000 cells, while 33 would need 8250.
    if (distance * static_cast<int64_t>(together) > s.coresize) {
        SettingFault f = fault(Kind::core_too_small, Setting::coresize, s.coresize, distance);
        f.programs = together;
        return f;
    }
    // Each flag counts as 0 or 1, so a sum above 1 means at least two were given together.
    const int exclusive = s.fixed_position.has_value() + s.seed.has_value() + s.fixed_series;
    if (exclusive > 1) return SettingFault{.kind = Kind::exclusive, .setting = Setting::fixed_position};
    // The distance must hold on both sides, as the core is circular: with 8000 cells and distance
    // 100, positions 100 and 7900 both pass.
    if (s.fixed_position && (*s.fixed_position < distance || *s.fixed_position > s.coresize - distance))
        return fault(Kind::position, Setting::fixed_position, *s.fixed_position, distance, s.coresize - distance);
    // The fixed table knows only the largest core, so the limit of this battle's own core is
    // checked here.
    if (s.pspace_size && *s.pspace_size > s.coresize)
        return fault(Kind::out_of_range, Setting::pspace_size, *s.pspace_size, range_of(Setting::pspace_size).low,
                     s.coresize);
    // Under pairs `together` is 2, so permute is accepted with more programs than two.
    if (s.permute && together != 2)
        return SettingFault{.kind = Kind::permute_not_two, .setting = Setting::permute, .programs = together};
    return std::nullopt;
}

std::optional<SettingFault> check_settings(const Settings& s, std::size_t programs, const char* pairs) {
    // Plain numbers become filled optionals and are checked each time, while a setting left out is
    // skipped. The first fault in this order is the one reported.
    const std::pair<Setting, std::optional<int64_t>> numbers[] = {
        {Setting::rounds, s.rounds},
        {Setting::coresize, s.coresize},
        {Setting::cycles, s.cycles},
        {Setting::task_limit, s.task_limit},
        {Setting::max_length, s.max_length},
        {Setting::distance, s.distance},
        {Setting::fixed_position, s.fixed_position},
        {Setting::seed, s.seed},
        {Setting::pspace_size, s.pspace_size},
    };
    for (const auto& [setting, value] : numbers)
        if (value)
            if (std::optional<SettingFault> f = check_range(setting, *value)) return f;
    // Stopping here keeps a null rule set from reaching task_limit_of, which reads through the
    // pointer.
    if (!s.rules) return SettingFault{.kind = SettingFault::Kind::unknown_rules, .setting = Setting::rules};
    // Zero threads means one per core and lies outside the range of 1 to 1024, so it skips the
    // check.
    if (s.threads != 0)
        if (std::optional<SettingFault> f = check_range(Setting::threads, s.threads)) return f;
    // This comes before check_between, where a count of 0 would make the needed space 0 and fit
    // any core.
    if (std::optional<SettingFault> f = check_programs(programs, pairs)) return f;
    return check_between(s, pairs ? 2 : programs);
}

}  // namespace brant
