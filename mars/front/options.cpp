// Parsing and checking BRANTM's options: one table row per option, which the parser, the
// messages, the check of --merge and the usage text all read.
#include "mars/front/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "brant_version.h"
#include "mars/engine/ruleset.h"
#include "mars/engine/rules88.h"
#include "mars/engine/rulesets.h"
#include "mars/output/recorder.h"
#include "common/ascii.h"
#include "common/reason.h"

namespace brant {

namespace {

// Limits of the values that are not a battle's settings (mars/battle/settings.h has theirs).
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
    Setting setting;      // the setting a number gives, whose range it takes (range_of)
    const char* what;     // what a text or a file is, as messages and the usage name it
    const char* help;     // the usage's description, before the range of a number
    std::string (*deflt)();  // the default as the usage shows it, or nullptr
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

template <int64_t Settings::*field>
bool set_number(Options& o, const Value& v, std::string&) {
    o.settings.*field = v.number;
    return true;
}

template <std::optional<int64_t> Settings::*field>
bool set_optional(Options& o, const Value& v, std::string&) {
    o.settings.*field = v.number;
    return true;
}

// -r: the rounds, or 0 for the listings alone.
bool set_rounds(Options& o, const Value& v, std::string&) {
    o.listing = v.number == 0;
    if (!o.listing) o.settings.rounds = v.number;
    o.rounds_given = !o.listing;
    return true;
}

bool set_permute(Options& o, const Value&, std::string&) {
    o.settings.permute = true;
    return true;
}

// --round N, or the round named by what happened in it: lost:NAME, won:NAME or tie.
bool set_round(Options& o, const Value& v, std::string& error) {
    o.round_given = true;
    if (parse_round_event(v.text, o.round_event)) return true;
    int64_t number = 0;
    if (parse_number(v.text, number) && !check_range(Setting::recorded_round, number)) {
        o.settings.recorded_round = number;
        return true;
    }
    // A number out of range, or not quite a number, is told as a number's fault.
    if (v.text.empty() || is_digit(static_cast<unsigned char>(v.text[0])) || v.text[0] == '-' || v.text[0] == '+') {
        error = fault_message(out_of_range(Setting::recorded_round, v.text), kOptionNames);
        return false;
    }
    return refuse(error, "--round %s: the round is a number, lost:NAME or won:NAME (the first round that the program "
                         "NAME lost or won) or tie (the first tie)",
                  v.text.c_str());
}

// --rules NAME: a rule set of the registry; -8 is --rules 88.
bool set_rules(Options& o, const Value& v, std::string& error) {
    const RuleSet* rules = find_rule_set(v.text);
    if (!rules) {
        error = fault_message(SettingFault{.kind = SettingFault::Kind::unknown_rules, .setting = Setting::rules,
                                           .value = v.text},
                              kOptionNames);
        return false;
    }
    o.settings.rules = rules;
    o.rules_given = true;
    return true;
}

template <bool Options::*field>
bool set_flag(Options& o, const Value&, std::string&) {
    o.*field = true;
    return true;
}

bool set_fixed_series(Options& o, const Value&, std::string&) {
    o.settings.fixed_series = true;
    return true;
}

// The defaults the usage shows: those of Settings, and of the rules a battle runs when none are named.
template <int64_t Settings::*field>
std::string default_of() {
    return std::to_string(Settings{}.*field);
}
std::string default_task_limit() { return std::to_string(kDefaultRules->default_task_limit); }
std::string default_rules() { return kDefaultRules->name; }
std::string length_default() { return "-l"; }
std::string rounds_default() { return default_of<&Settings::rounds>() + "; with -P every combination once"; }
std::string pspace_default() { return "-s / 16"; }
std::string drawn_default() { return "drawn at random"; }
std::string cores_default() { return "one per core"; }

bool ignore(Options&, const Value&, std::string&) { return true; }

// --replay FILE, --trace FILE and --rounds FILE: the path as given.
template <std::string Options::*field>
bool set_path(Options& o, const Value& v, std::string& error) {
    if (v.text.empty()) return refuse(error, "the file name of --replay, --trace or --rounds is empty");
    o.*field = v.text;
    return true;
}

// --rounds FILE: a path, but not a number as "--rounds=5" guesses one for "5 rounds"; "./5" names
// a file 5.
bool set_rounds_path(Options& o, const Value& v, std::string& error) {
    const bool digits = !v.text.empty() && v.text.find_first_not_of("0123456789") == std::string::npos;
    if (digits)
        return refuse(error, "--rounds %s: --rounds names the file of one line per round: for %s rounds give -r %s "
                             "(a file named %s: ./%s)",
                      v.text.c_str(), v.text.c_str(), v.text.c_str(), v.text.c_str(), v.text.c_str());
    return set_path<&Options::rounds_path>(o, v, error);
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

constexpr Setting kNone = Setting::rounds;  // the setting of a row that takes no number

constexpr Row kRows[] = {
    {'r', nullptr, Takes::number, Setting::rounds, nullptr, "rounds", rounds_default,
     set_rounds, Merge::refuses},
    {'s', nullptr, Takes::number, Setting::coresize, nullptr, "core size", default_of<&Settings::coresize>,
     set_number<&Settings::coresize>, Merge::refuses},
    {'c', nullptr, Takes::number, Setting::cycles, nullptr, "cycles until a tie", default_of<&Settings::cycles>,
     set_number<&Settings::cycles>, Merge::refuses},
    {'p', nullptr, Takes::number, Setting::task_limit, nullptr, "processes per program", default_task_limit,
     set_optional<&Settings::task_limit>, Merge::refuses},
    {'l', nullptr, Takes::number, Setting::max_length, nullptr, "maximum length of a program",
     default_of<&Settings::max_length>, set_number<&Settings::max_length>, Merge::refuses},
    {'d', nullptr, Takes::number, Setting::distance, nullptr, "minimum distance between programs", length_default,
     set_optional<&Settings::distance>, Merge::refuses},
    {'F', nullptr, Takes::number, Setting::fixed_position, nullptr, "position of the second program in round 1",
     nullptr, set_optional<&Settings::fixed_position>, Merge::refuses},
    {'g', nullptr, Takes::number, Setting::seed, nullptr, "seed of the positions", drawn_default,
     set_optional<&Settings::seed>, Merge::refuses},
    {'f', nullptr, Takes::nothing, kNone, nullptr, "seed from the programs", nullptr, set_fixed_series, Merge::refuses},
    {'P', nullptr, Takes::nothing, kNone, nullptr, "every order and position of two programs, in turn", nullptr,
     set_permute, Merge::refuses},
    {'S', nullptr, Takes::number, Setting::pspace_size, nullptr, "P-space size, at most -s", pspace_default,
     set_optional<&Settings::pspace_size>, Merge::refuses},
    {'k', nullptr, Takes::nothing, kNone, nullptr, "wins and ties, one line per program", nullptr,
     set_flag<&Options::koth>, Merge::takes},
    {'q', nullptr, Takes::nothing, kNone, nullptr, "no warnings: the assembler's, nor on an object and its source",
     nullptr, set_flag<&Options::quiet>, Merge::takes},
    {'b', nullptr, Takes::nothing, kNone, nullptr, "accepted: results are always brief", nullptr, ignore, Merge::takes},
    {'8', nullptr, Takes::nothing, kNone, nullptr, "the ICWS'88 subset of text programs, and the '88 rules", nullptr,
     set_flag<&Options::eighty_eight>, Merge::refuses},
    {'A', nullptr, Takes::nothing, kNone, nullptr, "print each program as a load file, run nothing", nullptr,
     set_flag<&Options::load_text>, Merge::refuses},
    {0, "rules", Takes::text, Setting::rules, "94|88|86", "ICWS'94, '88 or '86 rules; under 86, 64 tasks unless -p",
     default_rules, set_rules, Merge::refuses},
    {'j', nullptr, Takes::number, Setting::threads, nullptr, "threads to run rounds on", cores_default,
     set_number<&Settings::threads>, Merge::takes},
    {0, "round-robin", Takes::nothing, kNone, nullptr, "every pair of different programs, ranked by score", nullptr,
     set_flag<&Options::round_robin>, Merge::refuses},
    {0, "benchmark", Takes::nothing, kNone, nullptr, "the first program against each of the others: its table",
     nullptr, set_flag<&Options::benchmark>, Merge::refuses},
    {0, "shard", Takes::text, kNone, "K/N", "only the K-th of N shares of the round robin's pairs", nullptr,
     set_shard, Merge::refuses},
    {0, "merge", Takes::nothing, kNone, nullptr, "the files are shards: print the round robin they make up", nullptr,
     set_flag<&Options::merge>, Merge::takes},
    {0, "replay", Takes::file, kNone, "file name", "also write a page that replays a round in a browser", nullptr,
     set_path<&Options::replay_path>, Merge::refuses},
    {0, "trace", Takes::file, kNone, "file name", "also write the round's events as text (- for standard output)",
     nullptr, set_path<&Options::trace_path>, Merge::refuses},
    {0, "round", Takes::text, Setting::recorded_round, "round",
     "round to record: N, the first lost:NAME, won:NAME or tie",
     default_of<&Settings::recorded_round>, set_round, Merge::refuses},
    {0, "rounds", Takes::file, kNone, "file name", "also write one line per round (- for standard output)", nullptr,
     set_rounds_path, Merge::refuses},
    {0, "measures", Takes::nothing, kNone, nullptr, "add each program's counts to the lines of --rounds", nullptr,
     set_flag<&Options::measures>, Merge::refuses},
    {0, "help", Takes::nothing, kNone, nullptr, "print this text", nullptr, set_flag<&Options::help>, Merge::takes},
    {0, "version", Takes::nothing, kNone, nullptr, "print the version", nullptr, set_flag<&Options::version>,
     Merge::takes},
};

// What a row's value is, as messages name it: a number's from its setting's range.
const char* what_of(const Row& row) { return row.takes == Takes::number ? range_of(row.setting).what : row.what; }

// The options --merge takes besides itself, --help and --version, as its message lists them: "-k, -q, -b and -j".
std::string merge_options() {
    std::vector<std::string> forms;
    for (const Row& r : kRows)
        if (r.merge == Merge::takes && r.letter) forms.push_back(std::string("-") + r.letter);
    std::string list;
    for (std::size_t i = 0; i < forms.size(); ++i)
        list += (i == 0 ? "" : i + 1 == forms.size() ? " and " : ", ") + forms[i];
    return list;
}

// The options of the reference simulator that BRANTM does not take, with what they do there, so
// that a player who types one is told so.
struct ForeignOption {
    char letter;
    const char* what;
};
constexpr ForeignOption kForeignOptions[] = {
    {'R', "the read limit"},      {'W', "the write limit"},      {'e', "the debugger"},
    {'o', "results sorted by score"},
    {'V', "verbose assembly"},    {'v', "the display"},          {'@', "options read from a file"},
    {'=', "a score formula"},     {'Q', "a query of a script"},  {'$', "a script's variable"},
    {'D', "the debugger's options"},
};

// The message for a letter of the reference simulator's that BRANTM does not take, or "".
std::string foreign_option(char letter) {
    for (const ForeignOption& f : kForeignOptions)
        if (f.letter == letter)
            return std::string("-") + letter + " (" + f.what + ") is an option of pMARS that brantm does not take";
    return "";
}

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
};

// Applies `row` to `value` and notes it when --merge refuses it.
bool apply(const Row& row, const Value& value, Parse& p, std::string& error) {
    if (row.merge == Merge::refuses && !p.refused_by_merge) p.refused_by_merge = &row;
    return row.apply(p.o, value, error);
}

// Applies `row`, written as `form` (-r, --name), to `value`.
bool take(const Row& row, const std::string& form, const std::string& value, Parse& p, std::string& error) {
    int64_t number = 0;
    // -r 0 asks for the listing of each program, as the reference simulator prints it.
    if (row.setting == Setting::rounds && row.letter && parse_number(value, number) && number == 0)
        return apply(row, Value{value, 0}, p, error);
    if (row.takes == Takes::number && (!parse_number(value, number) || check_range(row.setting, number))) {
        // Named as written: -r, --round.
        const SettingNames as_written{{}, " "};
        SettingNames names = as_written;
        names.names[static_cast<std::size_t>(row.setting)] = form.c_str();
        error = fault_message(out_of_range(row.setting, value), names);
        return false;
    }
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
        return refuse(error, "%s: the %s is missing", form.c_str(), what_of(row));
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
            const std::string foreign = foreign_option(arg[k]);
            if (!foreign.empty()) return refuse(error, "%s", foreign.c_str());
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

// The settings' fault, as the options name it.
bool refuse_fault(const std::optional<SettingFault>& fault, std::string& error) {
    if (!fault) return true;
    error = fault_message(*fault, kOptionNames);
    return false;
}

// The checks between the values, once all are read; the first fault found is the one told.
bool validate(Parse& p, std::string& error) {
    Options& o = p.o;
    Settings& s = o.settings;
    if (o.eighty_eight && o.rules_given && s.rules != &kRules88)
        return refuse(error, "-8 asks for the '88 rules: it cannot go with --rules %s", s.rules->name);
    if (o.eighty_eight) s.rules = &kRules88;
    if (o.merge) {
        // The battle's options come from the shards; only the rows that --merge takes, which shape
        // the output, may be given.
        if (p.refused_by_merge)
            return refuse(error, "--merge takes the options of the round robin from its shards: only %s may be given",
                          merge_options().c_str());
        if (o.files.empty()) return refuse(error, "--merge: no shard file given");
        return true;
    }
    if (o.files.empty()) return refuse_fault(check_programs(0, nullptr), error);
    if (o.round_robin && o.benchmark) return refuse(error, "--round-robin and --benchmark exclude each other");
    if (o.shards && !o.round_robin) return refuse(error, "--shard shares out the pairs of a round robin: give --round-robin");
    const bool recording = !o.replay_path.empty() || !o.trace_path.empty();
    const bool pairs = o.round_robin || o.benchmark;
    const char* pairs_option = o.round_robin ? "--round-robin" : o.benchmark ? "--benchmark" : nullptr;
    if (pairs && recording) return refuse(error, "--replay and --trace record one battle: not with %s", pairs_option);
    if (pairs && !o.rounds_path.empty()) return refuse(error, "--rounds records one battle's rounds: not with %s", pairs_option);
    if (o.measures && o.rounds_path.empty()) return refuse(error, "--measures adds to the lines of --rounds: give --rounds");
    if (o.measures && recording) return refuse(error, "--measures cannot go with --replay or --trace");
    if (!refuse_fault(check_programs(o.files.size(), pairs_option), error)) return false;
    // A round robin and a benchmark battle two programs at a time.
    if (!refuse_fault(check_between(s, pairs ? 2 : o.files.size()), error)) return false;
    if (s.permute && !o.rounds_given) s.rounds = permuted_rounds(s);
    if (o.round_given && !recording)
        return refuse(error, "--round names the round of --replay or --trace, and neither is given");
    if (s.recorded_round > s.rounds)
        return refuse(error, "--round %lld: the round must be from 1 to the rounds (-r %lld)",
                      static_cast<long long>(s.recorded_round), static_cast<long long>(s.rounds));
    if (recording && static_cast<uint64_t>(s.cycles) * o.files.size() > kMaxRecordedSteps)
        return refuse(error, "-c %lld: a round of %zu programs is too long to record: at most %llu steps (programs times cycles)",
                      static_cast<long long>(s.cycles), o.files.size(), static_cast<unsigned long long>(kMaxRecordedSteps));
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
        "Runs the programs in battle under the ICWS'94 rules with P-space (or ICWS'88,\n"
        "--rules 88 or -8, or ICWS'86, --rules 86) and prints their results.\n"
        "Each FILE is an object file, a Redcode source of BRANTA's (a name ending in\n"
        ".rdc) that is assembled in memory as branta assembles it, or any other text:\n"
        "Redcode as pMARS reads it (the hills' ICWS'94 and '88; a load file as\n"
        "brantd -l writes it), assembled for the battle's settings; - reads one from\n"
        "standard input. A FILE that does not exist is tried with .mrs, then with .rdc\n"
        "added; every name is found ignoring case.\n"
        "\n"
        "Options (N a whole number; flags combine, as -bk, -kr10):\n";
    char line[160];
    for (const Row& r : kRows) {
        std::string form;
        if (r.letter) form = std::string("-") + r.letter;
        if (r.name) form += std::string(form.empty() ? "" : ", ") + "--" + r.name;
        if (r.takes == Takes::number) form += " N";
        if (r.takes == Takes::text) form += std::string(" ") + what_of(r);
        if (r.takes == Takes::file) form += " FILE";
        std::string about = r.help;
        if (r.takes == Takes::number)
            about += ", " + std::to_string(range_of(r.setting).low) + " to " + std::to_string(range_of(r.setting).high);
        if (r.deflt) about += " (" + r.deflt() + ")";
        std::snprintf(line, sizeof line, "  %-15s %s\n", form.c_str(), about.c_str());
        text += line;
    }
    text +=
        "Defaults in parentheses. -F, -g and -f exclude each other. -r 0 prints each\n"
        "program as assembled, as pMARS lists it, and runs nothing.\n"
        "\n"
        "Exit status: 0 the rounds ran and their results were written, or the help or\n"
        "version was printed; 20 no FILE, an option that is wrong, a file that cannot be\n"
        "opened or loaded, a source with errors, or results that could not be written;\n"
        "130 SIGINT or SIGTERM stopped the run: what it finished is printed, marked so.\n";
    return text;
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
    if (!validate(p, error)) return false;
    // -8 runs the '88 rules, whichever rules are the default.
    if (p.o.eighty_eight) p.o.settings.rules = &kRules88;
    out = std::move(p.o);
    return true;
}

}  // namespace brant
