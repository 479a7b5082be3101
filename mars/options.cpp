// Parsing and checking BRANTM's options.
#include "mars/options.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "brant_version.h"
#include "mars/core.h"

namespace brant {

namespace {

// Limits of the values; each is checked as it is read, and against the others at the end.
constexpr uint32_t kMaxRounds = 2147483647;
constexpr uint32_t kMaxCycles = 2147483647;
constexpr uint32_t kMaxProcesses = 1u << 24;
constexpr uint32_t kMaxLength = kMaxCoreSize;
// Fits int32_t, the type the seed is cast to once its range is checked.
constexpr int64_t kMaxSeed = 2147483646;
constexpr int64_t kMaxThreads = 1024;
constexpr int64_t kMaxShards = 1000000;

const char kUsage[] =
    "BRANTM Redcode battle simulator, version " BRANT_VERSION "\n"
    "Usage: brantm [options] FILE...\n"
    "       brantm --merge [-k] FILE...\n"
    "       brantm --help | --version\n"
    "  -r N   rounds (1)                    -s N   core size (8000)\n"
    "  -c N   cycles until a tie (80000)    -p N   processes per program (8000)\n"
    "  -l N   maximum length (100)          -d N   minimum distance (the maximum length)\n"
    "  -F N   position of the second program in the first round\n"
    "  -g N   seed of the positions         -f     seed from the programs\n"
    "  -k     wins and ties, one line per program\n"
    "  -j N   threads (one per core)\n"
    "  --round-robin   every pair of different programs, ranked by score\n"
    "  --shard K/N     only the K-th of N shares of the round robin's pairs, to merge later\n"
    "  --merge         the files are shards: print the round robin they make up\n";

// Takes decimal digits alone: a sign, a space or an empty text is refused, while leading zeros
// pass. Twelve digits at most keep v below 10^12, so the sum cannot overflow int64_t. `out` is set
// only on success, and the range is left to the caller.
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

// An option that takes a number: its letter, the words for it in error messages, and its bounds,
// both inclusive.
struct Numeric {
    char letter;
    const char* what;
    int64_t low, high;
};

// parse_options looks letters up here and stores the value in its switch. A new letter needs both
// a row and a case, since a row alone would have its value read and dropped without an error.
constexpr Numeric kNumerics[] = {
    {'r', "rounds", 1, kMaxRounds},
    {'s', "core size", kMinCoreSize, kMaxCoreSize},
    {'c', "cycles", 1, kMaxCycles},
    {'p', "processes", 1, kMaxProcesses},
    {'l', "maximum length", 1, kMaxLength},
    {'d', "minimum distance", 1, kMaxCoreSize},
    {'F', "position", 0, kMaxCoreSize},
    {'g', "seed", 0, kMaxSeed},
    {'j', "number of threads", 1, kMaxThreads},
};

// Declared apart from its definition to carry the attribute, which has the compiler check the
// arguments from the third on against the format, the second.
bool fail(std::string& error, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Returns false in every case, so that a check can set the message and leave in one statement. A
// message longer than 255 characters is cut.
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

// Reads all the arguments first and only then checks the options against each other, so their
// order on the command line does not matter; a number given twice keeps its last value. `out` is
// assigned only on success.
bool parse_options(const std::vector<std::string>& args, Options& out, std::string& error) {
    Options o;
    bool distance_given = false;
    bool battle_option = false;  // an option that changes the rounds, which --merge takes from its files
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--round-robin") {
            o.round_robin = true;
            continue;
        }
        if (arg == "--merge") {
            o.merge = true;
            continue;
        }
        // Accepts "--shard 2/5" and "--shard=2/5". The bare name has 7 characters, so a longer
        // argument has its '=' at index 7 and its value from index 8.
        if (arg == "--shard" || arg.rfind("--shard=", 0) == 0) {
            std::string value;
            if (arg.size() > 7) value = arg.substr(8);
            else if (i + 1 < args.size()) value = args[++i];
            else return fail(error, "--shard: K/N is missing");
            // Splits at the first slash: "2/5/7" leaves "5/7" as the second number, which
            // parse_number refuses.
            std::size_t slash = value.find('/');
            int64_t k = 0, n = 0;
            if (slash == std::string::npos || !parse_number(value.substr(0, slash), k) ||
                !parse_number(value.substr(slash + 1), n) || n < 1 || n > kMaxShards || k < 1 || k > n)
                return fail(error, "--shard %s: K/N must name the K-th of N shares, 1 <= K <= N <= %lld", value.c_str(),
                            static_cast<long long>(kMaxShards));
            o.shard = static_cast<uint32_t>(k);
            // At least 1 here, so a nonzero o.shards tells the checks below that --shard was
            // given.
            o.shards = static_cast<uint32_t>(n);
            continue;
        }
        // A lone "-" and an empty argument count as file names too.
        if (arg.size() < 2 || arg[0] != '-') {
            o.files.push_back(arg);
            continue;
        }
        char letter = arg[1];
        // Flags must stand alone: "-kf" skips this branch, finds no 'k' among the numeric options
        // and is refused as unknown.
        if (arg.size() == 2 && (letter == 'k' || letter == 'f' || letter == 'b' || letter == '8')) {
            if (letter == 'k') o.koth = true;
            if (letter == 'f') o.fixed_series = battle_option = true;
            continue;  // -b and -8 are what BRANTM always does: no listing, '88 rules
        }
        const Numeric* n = nullptr;
        for (const Numeric& candidate : kNumerics)
            if (candidate.letter == letter) n = &candidate;
        if (!n) return fail(error, "unknown option %s", arg.c_str());
        std::string value;
        // The value may be joined to the letter, "-r100", or be the next argument, "-r 100". The
        // next argument is taken whatever it is, so in "-r -k" the "-k" is refused as a number.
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
        // The thread count does not change the rounds, so -j stays allowed with --merge.
        if (letter != 'j') battle_option = true;
        switch (letter) {
            case 'r': o.rounds = u; break;
            case 's': o.coresize = u; break;
            case 'c': o.cycles = u; break;
            case 'p': o.processes = u; break;
            case 'l': o.max_length = u; break;
            // Noted apart from the value because the default distance depends on -l, which may
            // still follow.
            case 'd': o.distance = u; distance_given = true; break;
            case 'F': o.fixed_position = u; break;
            case 'g': o.seed = static_cast<int32_t>(v); break;
            case 'j': o.threads = u; break;
        }
    }
    // A merge returns before the checks below, which concern battles to be run from object files.
    if (o.merge) {
        if (battle_option || o.round_robin || o.shards)
            return fail(error, "--merge takes the options of the round robin from its shards: only -k and -j may be given");
        if (o.files.empty()) return fail(error, "--merge: no shard file given");
        out = std::move(o);
        return true;
    }
    if (o.files.empty()) return fail(error, "no object file given");
    if (o.shards && !o.round_robin) return fail(error, "--shard shares out the pairs of a round robin: give --round-robin");
    // Options that record one round (a replay, a trace) are refused here with --round-robin.
    if (o.round_robin && o.files.size() < 2) return fail(error, "--round-robin needs at least two object files");
    if (!o.round_robin && o.files.size() > kMaxPrograms)
        return fail(error, "%zu object files: at most %zu can battle", o.files.size(), kMaxPrograms);
    // Done after the loop so that the final maximum length counts: -l 200 without -d gives a
    // distance of 200.
    if (!distance_given) o.distance = o.max_length;
    if (o.distance < o.max_length)
        return fail(error, "-d %u: the minimum distance must be at least the maximum length (-l %u)", o.distance,
                    o.max_length);
    // A round robin battles two programs at a time.
    const std::size_t together = o.round_robin ? 2 : o.files.size();
    // Widened before the multiplication so that it is not done in 32 bits. Three programs 100
    // apart need a core of at least 300 cells.
    uint64_t needed = static_cast<uint64_t>(o.distance) * together;
    if (needed > o.coresize)
        return fail(error, "-s %u: the core is too small for %zu programs %u apart (-d)", o.coresize, together,
                    o.distance);
    // Counts which were given, not their values: -g 0 still excludes -F and -f.
    int exclusive = o.fixed_position.has_value() + o.seed.has_value() + o.fixed_series;
    if (exclusive > 1) return fail(error, "-F, -g and -f exclude each other");
    // The subtraction cannot wrap, as the check of the core size has shown that one distance fits.
    // With a core of 8000 and a distance of 100, positions 100 to 7900 pass; -F 0 is within its
    // table bounds but is refused here.
    if (o.fixed_position && (*o.fixed_position < o.distance || *o.fixed_position > o.coresize - o.distance))
        return fail(error, "-F %u: the position must be from the minimum distance %u to the core size less it, %u",
                    *o.fixed_position, o.distance, o.coresize - o.distance);
    out = std::move(o);
    return true;
}

}  // namespace brant
