// Parsing and checking BRANTM's options: one table row per option, which the parser, the
// messages, the check of --merge and the usage text all read.
#include "mars/front/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "brant_version.h"
#include "mars/battle/settingscheck.h"
#include "mars/engine/core.h"
#include "mars/engine/rules86.h"
#include "mars/engine/rules88.h"
#include "mars/output/recorder.h"
#include "common/reason.h"

namespace brant {

namespace {

// Limits of the values that are not a battle's settings (mars/battle/settingscheck.h has theirs).
constexpr int64_t kMaxShards = 1000000;

// A value as the parser hands it to an option: the text as written, and for a number option
// the number, already checked against the row's range.
struct Value {
    const std::string& text;
    int64_t number;
};

enum class Takes { nothing, number, text, file };

// Whether --merge takes an option: those that shape the output, and those that run nothing.
enum class Merge { takes, refuses };

// One option. The parser finds a row by its letter or its name, reads the value the row takes,
// checks a number against the range, and calls `apply`, which may refuse a text value by
// setting `error` and returning false.
struct Row {
    char letter;          // the short form (-r), or 0 for a long form alone
    const char* name;     // the long form without its "--", or nullptr for a short form alone
    Takes takes;
    const char* what;     // what the value is, as messages and the usage name it
    int64_t low, high;    // the range of a number
    const char* help;     // the usage's description, before the range of a number
    const char* deflt;    // the default as the usage shows it, or nullptr
    bool (*apply)(Options&, const Value&, std::string& error);
    Merge merge;          // whether --merge takes it: its battle's options come from the shards
};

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

template <uint32_t Options::*field>
bool set_number(Options& o, const Value& v, std::string&) {
    o.*field = static_cast<uint32_t>(v.number);
    return true;
}

bool set_processes(Options& o, const Value& v, std::string&) {
    o.processes = static_cast<uint32_t>(v.number);
    o.processes_given = true;
    return true;
}

// --rules 86|88, and -8, which is --rules 88.
bool set_rules(Options& o, const Value& v, std::string& error) {
    const RuleSet* rules = rule_set_named(v.text, error);
    if (!rules) return false;
    o.rules = rules == &kRules86 ? Rules::r86 : Rules::r88;
    return true;
}

bool set_eighty_eight(Options& o, const Value&, std::string&) {
    o.eighty_eight = true;
    return true;
}

template <bool Options::*field>
bool set_flag(Options& o, const Value&, std::string&) {
    o.*field = true;
    return true;
}

bool set_position(Options& o, const Value& v, std::string&) {
    o.fixed_position = static_cast<uint32_t>(v.number);
    return true;
}

bool set_seed(Options& o, const Value& v, std::string&) {
    o.seed = static_cast<int32_t>(v.number);
    return true;
}

bool ignore(Options&, const Value&, std::string&) { return true; }

// --replay FILE, --trace FILE and --rounds FILE: the path as given.
template <std::string Options::*field>
bool set_path(Options& o, const Value& v, std::string& error) {
    if (v.text.empty()) return refuse(error, "the file name of --replay, --trace or --rounds is empty");
    o.*field = v.text;
    return true;
}

// --shard K/N: the K-th of N shares of a round robin's pairs.
bool set_shard(Options& o, const Value& v, std::string& error) {
    std::size_t slash = v.text.find('/');
    int64_t k = 0, n = 0;
    if (slash == std::string::npos || !parse_number(v.text.substr(0, slash), k) ||
        !parse_number(v.text.substr(slash + 1), n) || n < 1 || n > kMaxShards || k < 1 || k > n)
        return refuse(error, "--shard %s: K/N must name the K-th of N shares, 1 <= K <= N <= %lld", v.text.c_str(),
                    static_cast<long long>(kMaxShards));
    o.shard = static_cast<uint32_t>(k);
    o.shards = static_cast<uint32_t>(n);
    return true;
}

constexpr Row kRows[] = {
    {'r', nullptr, Takes::number, kRoundsRange.what, kRoundsRange.low, kRoundsRange.high, "rounds", "1", set_number<&Options::rounds>, Merge::refuses},
    {'s', nullptr, Takes::number, kCoreSizeRange.what, kCoreSizeRange.low, kCoreSizeRange.high, "core size", "8000",
     set_number<&Options::coresize>, Merge::refuses},
    {'c', nullptr, Takes::number, kCyclesRange.what, kCyclesRange.low, kCyclesRange.high, "cycles until a tie", "80000",
     set_number<&Options::cycles>, Merge::refuses},
    {'p', nullptr, Takes::number, kProcessesRange.what, kProcessesRange.low, kProcessesRange.high, "processes per program", "8000",
     set_processes, Merge::refuses},
    {'l', nullptr, Takes::number, kLengthRange.what, kLengthRange.low, kLengthRange.high, "maximum length of a program", "100",
     set_number<&Options::max_length>, Merge::refuses},
    {'d', nullptr, Takes::number, kDistanceRange.what, kDistanceRange.low, kDistanceRange.high, "minimum distance between programs", "-l",
     set_number<&Options::distance>, Merge::refuses},
    {'F', nullptr, Takes::number, kPositionRange.what, kPositionRange.low, kPositionRange.high, "position of the second program in round 1", nullptr,
     set_position, Merge::refuses},
    {'g', nullptr, Takes::number, kSeedRange.what, kSeedRange.low, kSeedRange.high, "seed of the positions", "drawn at random", set_seed, Merge::refuses},
    {'f', nullptr, Takes::nothing, nullptr, 0, 0, "seed from the programs", nullptr, set_flag<&Options::fixed_series>, Merge::refuses},
    {'k', nullptr, Takes::nothing, nullptr, 0, 0, "wins and ties, one line per program", nullptr,
     set_flag<&Options::koth>, Merge::takes},
    {'q', nullptr, Takes::nothing, nullptr, 0, 0, "no warnings: the assembler's, nor of a stale object",
     nullptr, set_flag<&Options::quiet>, Merge::takes},
    {'b', nullptr, Takes::nothing, nullptr, 0, 0, "accepted: results are always brief", nullptr, ignore, Merge::takes},
    {'8', nullptr, Takes::nothing, nullptr, 0, 0, "the ICWS'88 rules, as --rules 88", nullptr, set_eighty_eight, Merge::refuses},
    {0, "rules", Takes::text, "86|88", 0, 0, "ICWS'86 or ICWS'88 rules; under 86, 64 tasks unless -p", "88",
     set_rules, Merge::refuses},
    {'j', nullptr, Takes::number, kThreadsRange.what, kThreadsRange.low, kThreadsRange.high, "threads to run rounds on", "one per core",
     set_number<&Options::threads>, Merge::takes},
    {0, "round-robin", Takes::nothing, nullptr, 0, 0, "every pair of different programs, ranked by score", nullptr,
     set_flag<&Options::round_robin>, Merge::refuses},
    {0, "benchmark", Takes::nothing, nullptr, 0, 0, "the first program against each of the others, ranked by score",
     nullptr, set_flag<&Options::benchmark>, Merge::refuses},
    {0, "shard", Takes::text, "K/N", 0, 0, "only the K-th of N shares of the round robin's pairs", nullptr,
     set_shard, Merge::refuses},
    {0, "merge", Takes::nothing, nullptr, 0, 0, "the files are shards: print the round robin they make up", nullptr,
     set_flag<&Options::merge>, Merge::takes},
    {0, "replay", Takes::file, "file name", 0, 0, "also write a page that replays a round in a browser", nullptr,
     set_path<&Options::replay_path>, Merge::refuses},
    {0, "trace", Takes::file, "file name", 0, 0, "also write the round's events as text (- for standard output)",
     nullptr, set_path<&Options::trace_path>, Merge::refuses},
    {0, "round", Takes::number, kRecordedRoundRange.what, kRecordedRoundRange.low, kRecordedRoundRange.high, "the round --replay and --trace record", "1",
     set_number<&Options::recorded_round>, Merge::refuses},
    {0, "rounds", Takes::file, "file name", 0, 0, "also write one line per round (- for standard output)", nullptr,
     set_path<&Options::rounds_path>, Merge::refuses},
    {0, "measures", Takes::nothing, nullptr, 0, 0, "add each program's counts to the lines of --rounds", nullptr,
     set_flag<&Options::measures>, Merge::refuses},
    {0, "help", Takes::nothing, nullptr, 0, 0, "print this text", nullptr, set_flag<&Options::help>, Merge::takes},
    {0, "version", Takes::nothing, nullptr, 0, 0, "print the version", nullptr, set_flag<&Options::version>, Merge::takes},
};

const Row* by_letter(char letter) {
    for (const Row& r : kRows)
        if (r.letter != 0 && r.letter == letter) return &r;
    return nullptr;
}

const Row* by_name(const std::string& name) {
    for (const Row& r : kRows)
        if (r.name && name == r.name) return &r;
    return nullptr;
}

// What the parse has found so far: the options, and the first option given that --merge refuses.
struct Parse {
    Options o;
    const Row* refused_by_merge = nullptr;
    bool round_given = false;  // --round
};

// Applies `row` to `value` and notes it when --merge refuses it.
bool apply(const Row& row, const Value& value, Parse& p, std::string& error) {
    if (row.merge == Merge::refuses && !p.refused_by_merge) p.refused_by_merge = &row;
    return row.apply(p.o, value, error);
}

// Applies `row`, written as `form` (-r, --name), to `value`.
bool take(const Row& row, const std::string& form, const std::string& value, Parse& p, std::string& error) {
    int64_t number = 0;
    if (row.takes == Takes::number &&
        (!parse_number(value, number) || number < row.low || number > row.high))
        return refuse(error, "%s", range_message(SettingRange{form.c_str(), row.what, row.low, row.high}, form, value).c_str());
    return apply(row, Value{value, number}, p, error);
}

// The value of an option that takes one: `attached` when it is not empty, else the next argument.
bool value_of(const Row& row, const std::string& form, const std::string& attached,
              const std::vector<std::string>& args, std::size_t& i, std::string& value, std::string& error) {
    if (!attached.empty()) {
        value = attached;
    } else if (i + 1 < args.size()) {
        value = args[++i];
    } else {
        return refuse(error, "%s: the %s is missing", form.c_str(), row.what);
    }
    return true;
}

// One argument that begins with "--".
bool long_option(const std::vector<std::string>& args, std::size_t& i, Parse& p, std::string& error) {
    const std::string& arg = args[i];
    std::size_t eq = arg.find('=');
    std::string form = arg.substr(0, eq);
    const Row* row = by_name(form.substr(2));
    if (!row) return refuse(error, "unknown option %s", form.c_str());
    if (row->takes == Takes::nothing) {
        if (eq != std::string::npos) return refuse(error, "%s takes no value", form.c_str());
        return apply(*row, Value{arg, 0}, p, error);
    }
    std::string value;
    if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
    } else if (!value_of(*row, form, "", args, i, value, error)) {
        return false;
    }
    return take(*row, form, value, p, error);
}

// One argument of short options: flags, and at most one letter that takes a value, which takes
// the rest of the argument or the next argument.
bool short_options(const std::vector<std::string>& args, std::size_t& i, Parse& p, std::string& error) {
    const std::string arg = args[i];
    for (std::size_t k = 1; k < arg.size(); ++k) {
        const Row* row = by_letter(arg[k]);
        std::string form = std::string("-") + arg[k];
        if (!row) {
            if (arg.size() == 2) return refuse(error, "unknown option %s", arg.c_str());
            return refuse(error, "unknown option %s in %s", form.c_str(), arg.c_str());
        }
        if (row->takes == Takes::nothing) {
            if (!apply(*row, Value{arg, 0}, p, error)) return false;
            continue;
        }
        std::string value;
        return value_of(*row, form, arg.substr(k + 1), args, i, value, error) && take(*row, form, value, p, error);
    }
    return true;
}

// The defaults that depend on other options: the rules' task limit, the distance of the maximum
// length, and the first round to record.
void fill_in_defaults(Options& o) {
    if (!o.processes_given) o.processes = rule_set(o).default_task_limit;
    if (o.distance == 0) o.distance = o.max_length;
    if (o.recorded_round == 0) o.recorded_round = 1;
}

// The checks between the values, once all are read and the defaults filled in; the first fault
// found is the one told.
bool validate(const Parse& p, std::string& error) {
    const Options& o = p.o;
    if (o.eighty_eight && o.rules == Rules::r86) return refuse(error, "-8 asks for the '88 rules: it cannot go with --rules 86");
    if (o.merge) {
        // The battle's options come from the shards; only the rows that --merge takes, which shape
        // the output, may be given.
        if (p.refused_by_merge)
            return refuse(error, "--merge takes the options of the round robin from its shards: only -k and -j may be given");
        if (o.files.empty()) return refuse(error, "--merge: no shard file given");
        return true;
    }
    if (o.files.empty()) return refuse(error, "no object file given");
    if (o.round_robin && o.benchmark) return refuse(error, "--round-robin and --benchmark exclude each other");
    if (o.shards && !o.round_robin) return refuse(error, "--shard shares out the pairs of a round robin: give --round-robin");
    const bool recording = !o.replay_path.empty() || !o.trace_path.empty();
    const bool pairs = o.round_robin || o.benchmark;
    const char* pairs_option = o.round_robin ? "--round-robin" : o.benchmark ? "--benchmark" : nullptr;
    if (pairs && recording) return refuse(error, "--replay and --trace record one battle: not with %s", pairs_option);
    if (pairs && !o.rounds_path.empty()) return refuse(error, "--rounds records one battle's rounds: not with %s", pairs_option);
    if (o.measures && o.rounds_path.empty()) return refuse(error, "--measures adds to the lines of --rounds: give --rounds");
    if (o.measures && recording) return refuse(error, "--measures cannot go with --replay or --trace");
    if (!check_program_count(o.files.size(), pairs_option, error)) return false;
    // A round robin and a benchmark battle two programs at a time.
    if (!check_between(battle_settings(o), pairs ? 2 : o.files.size(), error)) return false;
    if (p.round_given && !recording)
        return refuse(error, "--round names the round of --replay or --trace, and neither is given");
    if (o.recorded_round > o.rounds)
        return refuse(error, "--round %u: the round must be from 1 to the rounds (-r %u)", o.recorded_round, o.rounds);
    if (recording && static_cast<uint64_t>(o.cycles) * o.files.size() > kMaxRecordedSteps)
        return refuse(error, "-c %u: a round of %zu programs is too long to record: at most %llu steps (programs times cycles)",
                      o.cycles, o.files.size(), static_cast<unsigned long long>(kMaxRecordedSteps));
    return true;
}

}  // namespace

std::string usage_text() {
    std::string text =
        "BRANTM Redcode battle simulator, version " BRANT_VERSION "\n"
        "Usage: brantm [options] FILE...\n"
        "       brantm --round-robin [options] FILE...\n"
        "       brantm --benchmark [options] CHALLENGER FILE...\n"
        "       brantm --merge [-k] [-j N] SHARD...\n"
        "       brantm --help | --version\n"
        "Runs the programs in battle under the ICWS'88 rules (or ICWS'86, --rules 86) and\n"
        "prints their results.\n"
        "Each FILE is an object file, a Redcode source (a name ending in .rdc) that is\n"
        "assembled in memory as branta assembles it, or a load file (a name ending in\n"
        ".red) as brantd -l writes it. A FILE that does not exist is tried with\n"
        ".mrs, then with .rdc added; every name is found ignoring case.\n"
        "\n"
        "Options (N a whole number; flags combine, as -bk, -kr10):\n";
    char line[160];
    for (const Row& r : kRows) {
        std::string form;
        if (r.letter) form = std::string("-") + r.letter;
        if (r.name) form += std::string(form.empty() ? "" : ", ") + "--" + r.name;
        if (r.takes == Takes::number) form += " N";
        if (r.takes == Takes::text) form += std::string(" ") + r.what;
        if (r.takes == Takes::file) form += " FILE";
        std::string about = r.help;
        if (r.takes == Takes::number)
            about += ", " + std::to_string(r.low) + " to " + std::to_string(r.high);
        if (r.deflt) about += std::string(" (") + r.deflt + ")";
        std::snprintf(line, sizeof line, "  %-15s %s\n", form.c_str(), about.c_str());
        text += line;
    }
    text +=
        "Defaults in parentheses. -F, -g and -f exclude each other.\n"
        "\n"
        "Exit status: 0 the rounds ran and their results were written, or the help or\n"
        "version was printed; 20 no FILE, an option that is wrong, a file that cannot be\n"
        "opened or loaded, a source with errors, or results that could not be written;\n"
        "130 SIGINT or SIGTERM stopped the run: what it finished is printed, marked so.\n";
    return text;
}

const RuleSet& rule_set(const Options& o) { return o.rules == Rules::r86 ? kRules86 : kRules88; }


BattleSettings battle_settings(const Options& o) {
    BattleSettings s;
    s.rounds = o.rounds;
    s.coresize = o.coresize;
    s.cycles = o.cycles;
    s.processes = o.processes;
    s.max_length = o.max_length;
    s.distance = o.distance;
    s.fixed_position = o.fixed_position;
    s.seed = o.seed;
    s.fixed_series = o.fixed_series;
    s.rules = &rule_set(o);
    s.threads = o.threads;
    s.recorded_round = o.recorded_round;
    return s;
}

bool parse_options(const std::vector<std::string>& args, Options& out, std::string& error) {
    Parse p;
    for (const std::string& arg : args) {
        if (arg == "--help") {
            out = Options{};
            out.help = true;
            return true;
        }
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool parsed = true;
        if (arg.size() < 2 || arg[0] != '-')
            p.o.files.push_back(arg);
        else if (arg[1] == '-')
            parsed = long_option(args, i, p, error);
        else
            parsed = short_options(args, i, p, error);
        if (!parsed) return false;
    }
    if (p.o.version) {
        out = Options{};
        out.version = true;
        return true;
    }
    p.round_given = p.o.recorded_round != 0;
    fill_in_defaults(p.o);
    if (!validate(p, error)) return false;
    out = std::move(p.o);
    return true;
}

}  // namespace brant
