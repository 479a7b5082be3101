// Parsing and checking BRANTM's options.
#include "mars/options.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "brant_version.h"
#include "mars/core.h"
#include "mars/recorder.h"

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
    "  --replay FILE.html   also write a page that replays a round in a browser\n"
    "  --trace FILE         also write the round's events as text (- for standard output)\n"
    "  --round N            the round that --replay and --trace record (1)\n";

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
    bool distance_given = false, round_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() > 2 && arg[0] == '-' && arg[1] == '-') {
            // A long option: its value follows, after '=' or in the next argument.
            std::string name = arg, value;
            bool has_value = false;
            if (std::size_t eq = arg.find('='); eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                has_value = true;
            }
            if (name != "--replay" && name != "--trace" && name != "--round")
                return fail(error, "unknown option %s", name.c_str());
            if (!has_value) {
                if (i + 1 >= args.size()) return fail(error, "%s: the value is missing", name.c_str());
                value = args[++i];
            }
            if (name == "--round") {
                int64_t v;
                if (!parse_number(value, v) || v < 1 || v > kMaxRounds)
                    return fail(error, "--round %s: the round must be a number from 1 to the rounds (-r)", value.c_str());
                o.recorded_round = static_cast<uint32_t>(v);
                round_given = true;
                continue;
            }
            if (value.empty()) return fail(error, "%s: the file name is empty", name.c_str());
            (name == "--replay" ? o.replay_path : o.trace_path) = value;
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
            continue;  // -b and -8 are what BRANTM always does: no listing, '88 rules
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
            case 'p': o.processes = u; break;
            case 'l': o.max_length = u; break;
            case 'd': o.distance = u; distance_given = true; break;
            case 'F': o.fixed_position = u; break;
            case 'g': o.seed = static_cast<int32_t>(v); break;
        }
    }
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
    const bool recording = !o.replay_path.empty() || !o.trace_path.empty();
    if (round_given && !recording) return fail(error, "--round names the round of --replay or --trace, and neither is given");
    if (o.recorded_round > o.rounds)
        return fail(error, "--round %u: the round must be from 1 to the rounds (-r %u)", o.recorded_round, o.rounds);
    if (recording && static_cast<uint64_t>(o.cycles) * o.files.size() > kMaxRecordedSteps)
        return fail(error, "-c %u: a round of %zu programs is too long to record: at most %llu steps (programs times cycles)",
                    o.cycles, o.files.size(), static_cast<unsigned long long>(kMaxRecordedSteps));
    out = std::move(o);
    return true;
}

}  // namespace brant
