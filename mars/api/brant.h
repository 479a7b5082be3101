// BRANTM's engine as a library: programs, settings, battles, round robins and benchmarks, with
// their results as data. The one public header; link with libbrant.a.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "mars/battle/roundrecord.h"
#include "mars/battle/settings.h"
#include "mars/battle/standing.h"

namespace brant::api {

// A wrong setting or a program that cannot be loaded, with the message BRANTM prints for it
// (without its "brantm: "). Nothing here exits or prints.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A source with errors: the message, and the assembler's error reports, one line each.
class AssemblyError : public Error {
public:
    AssemblyError(const std::string& message, std::vector<std::string> reports)
        : Error(message), reports_(std::move(reports)) {}
    const std::vector<std::string>& reports() const { return reports_; }

private:
    std::vector<std::string> reports_;
};

// A setting that is wrong, or a number of programs that cannot battle: the fault as data, and as
// the message BRANTM prints for it (its options naming the settings, kOptionNames).
class SettingError : public Error {
public:
    explicit SettingError(SettingFault fault) : Error(fault_message(fault, kOptionNames)), fault_(std::move(fault)) {}
    const SettingFault& fault() const { return fault_; }

private:
    SettingFault fault_;
};

// A program to battle: its name, and its object file's bytes or its text in the hills' dialect
// (a load file among them). It is loaded for each run's core size, length limit and rules, and a
// text assembled again for each run's settings, so that ;assert and CORESIZE mean the battle's.
struct Program {
    enum class Form { object, load_text };
    std::string name;   // a text's ;name, else the name it was given or its file's name
    Form form = Form::object;
    std::string bytes;  // the object file, or the text
    std::string path;   // the file it was read from, which messages name; else empty, and they name `name`
    std::string author;  // a text's ;author, or ""
    bool icws88 = false;  // a text taken in the '88 subset alone (rules "88" given to parse or load)
};

// A Redcode source of the old dialect assembled in memory as branta assembles it. Throws AssemblyError.
Program assemble(const std::string& text, const std::string& name);
// The bytes of an object file.
Program from_object(std::string bytes, std::string name);
// The text of a load file (`brantd NAME -l`), or any program of the hills' dialect, assembled for
// each run's settings.
Program from_load_text(std::string text, std::string name);
// A text of the hills' dialect assembled for `settings` (with `icws88`, its '88 subset alone, as
// for -8), so that its faults are known now: throws AssemblyError with its reports, or
// SettingError. Named by its ;name, else `name`, else "Unknown".
Program parse(const std::string& text, const std::string& name, const brant::Settings& settings, bool icws88 = false);
// The file `path`, found as BRANTM finds it (as given, else with .mrs, then .rdc added, ignoring
// case): a name ending in .rdc is assembled, a file that is not text read as an object, any other
// text kept to be assembled in the hills' dialect for each run (and judged now for `settings`
// when they are given). Named by its ;name, else as BRANTM names its file. Throws Error when it
// cannot be read.
Program load(const std::string& path);
Program load(const std::string& path, const brant::Settings& settings, bool icws88 = false);

// The settings of a run: BRANTM's own (mars/battle/settings.h), with its defaults. They are
// checked as BRANTM checks its options (check_settings), and a wrong one throws SettingError; a
// value out of range is a setting that is wrong, whatever its type would allow.
using Settings = brant::Settings;

// The rule set named `name` ("86", "88"), for Settings::rules. Throws SettingError for a name no
// rule set has.
const RuleSet* rules_named(const std::string& name);

// What one program did in one round (cycles_alive, peak_tasks, spawned, cells_written), and one
// round: its number from 1, positions, the program that moved first, survivors, the cycle it
// ended in (`cycle`, from 1) and, when asked for, each program's measures. Programs are numbered
// from 0 in the order given. BRANTM's own records (mars/battle/roundrecord.h).
using Measures = brant::ProgramMeasures;
using RoundRecord = brant::RoundRecord;

// How to run, besides the settings. The functions are called from the threads that run rounds,
// one at a time, and must not throw.
struct Run {
    bool rounds_detail = false;  // keep a record of each round in the result
    bool measures = false;       // count each program's measures in each record (and keep records)
    // Each record as soon as it and those before it are made: in round order within each battle,
    // with the battle's index (0 for battle(), the pair's for round_robin() and benchmark()).
    std::function<void(std::size_t battle, const RoundRecord&)> on_round;
    // After each share of rounds: the rounds done of all the battles together, and of how many.
    std::function<void(uint64_t done, uint64_t total)> progress;
    // Once it is true, no round begins; the rounds begun are finished and counted.
    const std::atomic<bool>* stop = nullptr;
};

// The results of one battle, one entry per program in the order given.
struct BattleResult {
    std::vector<uint64_t> wins, losses, ties, scores;
    uint32_t rounds_run = 0;          // the rounds that ran: fewer than asked when stopped
    bool stopped = false;
    std::optional<int32_t> seed;      // the seed its positions were drawn from
    std::vector<RoundRecord> rounds;  // with rounds_detail or measures
};

// Runs the battle of 1 to 36 programs. Throws Error for wrong settings or a program that cannot be
// loaded, before any round.
BattleResult battle(const std::vector<Program>& programs, const Settings& settings, const Run& run = {});

// One pair of a round robin or a benchmark: the programs' indexes and their battle.
struct PairResult {
    uint32_t first = 0, second = 0;
    BattleResult result;
};

// A program's place in the table (mars/battle/standing.h).
using Standing = brant::Standing;

// The results of a round robin or a benchmark.
struct TableResult {
    std::vector<PairResult> pairs;
    std::vector<Standing> standings;  // ranked by score (3 per win, 1 per tie), ties in the order given
    // Each program's totals over its pairs, in the order given.
    std::vector<uint64_t> wins, losses, ties, scores;
    std::optional<int32_t> seed;      // the seed all pairs share; none with fixed_series
    bool stopped = false;
};

// Every pair of different programs (at least two), each pair exactly as a battle of the two.
TableResult round_robin(const std::vector<Program>& programs, const Settings& settings, const Run& run = {});

// The challenger against each of the others: program 0 is the challenger, 1.. the others.
TableResult benchmark(const Program& challenger, const std::vector<Program>& others, const Settings& settings,
                      const Run& run = {});

}  // namespace brant::api
