// Parsing and checking BRANTM's options.
#include "mars/options.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "brant_version.h"
#include "mars/core.h"
#include "mars/rules86.h"

namespace brant {

namespace {

// Limits of the values; each is checked as it is read, and against the others at the end.
constexpr uint32_t kMaxRounds = 2147483647;
constexpr uint32_t kMaxCycles = 2147483647;
constexpr uint32_t kMaxProcesses = 1u << 24;
constexpr uint32_t kMaxLength = kMaxCoreSize;
constexpr int64_t kMaxSeed = 2147483646;

const char kUsage[] =
    "BRANTM Redcode battle simulator, version " BRANT_VERSION "\n"
    "Usage: brantm [options] FILE...\n"
    "       brantm --help | --version\n"
    "  -r N   rounds (1)                    -s N   core size (8000)\n"
    "  -c N   cycles until a tie (80000)    -p N   processes per program (8000)\n"
    "  -l N   maximum length (100)          -d N   minimum distance (the maximum length)\n"
    "  -F N   position of the second program in the first round\n"
    "  -g N   seed of the positions         -f     seed from the programs\n"
    "  -k     wins and ties, one line per program\n"
    "  --rules 86|88  the rules of ICWS'86 or ICWS'88 (88); -8 is --rules 88\n"
    "                 under 86 a program has at most 64 tasks unless -p is given\n";

bool parse_number(const std::string& text, int64_t& out) {
    if (text.empty() || text.size() > 12) return false;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

struct Numeric {
    char letter;
    const char* what;
    int64_t low, high;
};

constexpr Numeric kNumerics[] = {
    {'r', "rounds", 1, kMaxRounds},
    {'s', "core size", kMinCoreSize, kMaxCoreSize},
    {'c', "cycles", 1, kMaxCycles},
    {'p', "processes", 1, kMaxProcesses},
    {'l', "maximum length", 1, kMaxLength},
    {'d', "minimum distance", 1, kMaxCoreSize},
    {'F', "position", 0, kMaxCoreSize},
    {'g', "seed", 0, kMaxSeed},
};

bool fail(std::string& error, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool fail(std::string& error, const char* format, ...) {
    char text[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    error = text;
    return false;
}

}  // namespace

const char* usage_text() { return kUsage; }

bool parse_options(const std::vector<std::string>& args, Options& out, std::string& error) {
    Options o;
    bool distance_given = false, processes_given = false, eight_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--rules") {
            if (i + 1 == args.size()) return fail(error, "--rules: 86 or 88 is missing");
            const std::string& value = args[++i];
            if (value == "86") o.rules = Rules::r86;
            else if (value == "88") o.rules = Rules::r88;
            else return fail(error, "--rules %s: the rules are 86 or 88", value.c_str());
            continue;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            o.files.push_back(arg);
            continue;
        }
        char letter = arg[1];
        if (arg.size() == 2 && (letter == 'k' || letter == 'f' || letter == 'b' || letter == '8')) {
            if (letter == 'k') o.koth = true;
            if (letter == 'f') o.fixed_series = true;
            if (letter == '8') eight_given = true;
            continue;  // -b is what BRANTM always does: no listing
        }
        const Numeric* n = nullptr;
        for (const Numeric& candidate : kNumerics)
            if (candidate.letter == letter) n = &candidate;
        if (!n) return fail(error, "unknown option %s", arg.c_str());
        std::string value;
        if (arg.size() > 2) {
            value = arg.substr(2);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return fail(error, "-%c: the %s is missing", letter, n->what);
        }
        int64_t v;
        if (!parse_number(value, v) || v < n->low || v > n->high)
            return fail(error, "-%c %s: the %s must be a number from %lld to %lld", letter, value.c_str(), n->what,
                        static_cast<long long>(n->low), static_cast<long long>(n->high));
        uint32_t u = static_cast<uint32_t>(v);
        switch (letter) {
            case 'r': o.rounds = u; break;
            case 's': o.coresize = u; break;
            case 'c': o.cycles = u; break;
            case 'p': o.processes = u; processes_given = true; break;
            case 'l': o.max_length = u; break;
            case 'd': o.distance = u; distance_given = true; break;
            case 'F': o.fixed_position = u; break;
            case 'g': o.seed = static_cast<int32_t>(v); break;
        }
    }
    if (eight_given && o.rules == Rules::r86) return fail(error, "-8 asks for the '88 rules: it cannot go with --rules 86");
    if (o.rules == Rules::r86 && !processes_given) o.processes = kTaskLimit86;
    if (o.files.empty()) return fail(error, "no object file given");
    if (o.files.size() > kMaxPrograms)
        return fail(error, "%zu object files: at most %zu can battle", o.files.size(), kMaxPrograms);
    if (!distance_given) o.distance = o.max_length;
    if (o.distance < o.max_length)
        return fail(error, "-d %u: the minimum distance must be at least the maximum length (-l %u)", o.distance,
                    o.max_length);
    uint64_t needed = static_cast<uint64_t>(o.distance) * o.files.size();
    if (needed > o.coresize)
        return fail(error, "-s %u: the core is too small for %zu programs %u apart (-d)", o.coresize, o.files.size(),
                    o.distance);
    int exclusive = o.fixed_position.has_value() + o.seed.has_value() + o.fixed_series;
    if (exclusive > 1) return fail(error, "-F, -g and -f exclude each other");
    if (o.fixed_position && (*o.fixed_position < o.distance || *o.fixed_position > o.coresize - o.distance))
        return fail(error, "-F %u: the position must be from the minimum distance %u to the core size less it, %u",
                    *o.fixed_position, o.distance, o.coresize - o.distance);
    out = std::move(o);
    return true;
}

}  // namespace brant
