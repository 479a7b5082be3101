// BRANTM's engine as a library: programs, settings, battles, round robins and benchmarks, with
// their results as data. The one public header; link with libbrant.a.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/instruction.h"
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

// One instruction as a MARS holds it: opcode (0..18: DAT..SPL, then SLT..STP), modifier, modes
// (0..7: # $ @ <, then * { } >) and the two values (common/instruction.h).
using Instruction = brant::Instruction;

// A program to battle: its name, and its object file's bytes, its text in the hills' dialect (a
// load file among them) or its instructions. It is loaded for each run's core size, length limit
// and rules, and a text assembled again for each run's settings, so that ;assert and CORESIZE
// mean the battle's.
struct Program {
    enum class Form { object, load_text, instructions };
    std::string name{};   // a text's ;name, else the name it was given or its file's name
    Form form = Form::object;
    std::string bytes{};  // the object file, or the text
    std::string path{};   // the file it was read from, which messages name; else empty, and they name `name`
    // Form::instructions: the program itself (from_instructions).
    std::vector<Instruction> instructions{};
    uint32_t start = 0;
    std::string author{};  // a text's ;author, or ""; the author given to from_instructions
    std::optional<int64_t> pin{};
    bool icws88 = false;  // a text taken in the '88 subset alone (rules "88" given to parse or load)
    // The core size and length limit a text was judged for by parse or load, at which its fields
    // are read (fields_of, load_text); 0 for the defaults.
    int64_t coresize = 0, max_length = 0;

    friend bool operator==(const Program&, const Program&) = default;
};

// A program made of `instructions`, its first task at `start`. It is checked when it is loaded
// for a run, as a load file is: its length and start, the opcodes and modes the run's rules run;
// its values are reduced to the run's core.
Program from_instructions(std::vector<Instruction> instructions, uint32_t start = 0, std::string name = "",
                          std::string author = "", std::optional<int64_t> pin = std::nullopt);

// What any program holds, whatever its form: its instructions as a MARS holds them (an object's
// records through to_instruction, with the '88 programs' modifiers), its start, its author and its
// PIN. Throws Error when its bytes cannot be read.
struct ProgramFields {
    std::vector<Instruction> instructions;
    uint32_t start = 0;
    std::string author;
    std::optional<int64_t> pin;
};
ProgramFields fields_of(const Program& program);

// The program as a load file, as the hills' reference MARS writes it with -A: ORG, one line an
// instruction, PIN when it has one, END. Throws Error as fields_of does.
std::string load_text(const Program& program);

// An instruction as a load file writes it, in one line without blanks but one after the comma:
// "MOV.I $0, $1".
std::string instruction_text(const Instruction& in);

// One instruction's text read by the hills' dialect's assembler for a core of `coresize` cells
// (its values reduced into (-coresize/2, coresize/2]): "mov.i $0, $1", "dat #-1" (with its default
// modifier). Throws Error naming what is wrong: the assembler's first error, or a text that holds
// no instruction or more than one.
Instruction parse_instruction(const std::string& text, uint32_t coresize = 8000);

// The instruction of `opcode`, `modifier` and `a_mode` / `b_mode` as written ("MOV", "I", "$"; any
// case), checked: a name or character no instruction has throws Error naming it.
Instruction make_instruction(const std::string& opcode, const std::string& modifier, const std::string& a_mode,
                             int16_t a, const std::string& b_mode, int16_t b);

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

// The rule set named `name` ("94", "88", "86"), for Settings::rules. Throws SettingError for a name no
// rule set has.
const RuleSet* rules_named(const std::string& name);

// What one program did in one round (cycles_alive, peak_tasks, spawned, cells_written), and one
// round: its number from 1, positions, the program that moved first, survivors, the cycle it
// ended in (`cycle`, from 1) and, when asked for, each program's measures. Programs are numbered
// from 0 in the order given. BRANTM's own records (mars/battle/roundrecord.h).
using Measures = brant::ProgramMeasures;
using RoundRecord = brant::RoundRecord;

struct BattleResult;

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
    // battles() alone: each battle's results instead of the list that battles() returns, which is
    // then empty; the function may take them. A battle's are handed on as soon as they are made,
    // with its index, by the thread that ran it, several threads at once for different battles
    // (unlike the functions above); those of the battles that a stop left unfinished, once the
    // run has ended.
    std::function<void(std::size_t battle, BattleResult& result)> on_result;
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

// Many battles in one call: each entry of `battles` lists a battle's programs by their indexes in
// `programs`, each of which is loaded once; the battles run with `settings`, the rounds of them
// all shared out over `settings.threads` threads together. The results are in the order given,
// each as battle() of the same programs gives it (a battle whose seed the settings do not fix
// draws its own). `run.on_round` numbers the battles as given. Throws before any round, as
// battle() does, for the first program or battle that cannot run, or an index past `programs`.
std::vector<BattleResult> battles(const std::vector<Program>& programs,
                                  const std::vector<std::vector<std::size_t>>& battles, const Settings& settings,
                                  const Run& run = {});
// The same with each battle's indexes a span, over lists of the caller's: no list of its own for
// each battle (as the Python module casts many battles into one list of indexes).
std::vector<BattleResult> battles(const std::vector<Program>& programs,
                                  std::span<const std::span<const std::size_t>> battles, const Settings& settings,
                                  const Run& run = {});

// What one step of a Simulator did: whose turn it was, the cell its task ran and the instruction
// there before it ran (none for a cell that holds no instruction), the turn's cycle (from 1),
// whether the program lost its last task, and whether the round ended with this step.
struct Step {
    uint32_t program = 0;
    uint32_t address = 0;
    std::optional<Instruction> instruction;
    uint64_t cycle = 0;
    bool died = false;
    bool over = false;
};

// One round to step through: the programs loaded as a battle's first round loads them, at the
// positions given (any that keep them apart in the core) or else drawn from the settings' seed as
// that round's are, program `first` moving first. Its turns, deaths and end are a battle's: run()
// gives the record that battle() with rounds_detail gives for the same round.
class Simulator {
public:
    // Throws SettingError for wrong settings, Error for a program that cannot be loaded, a number
    // of positions other than one per program, a position outside the core, two programs that
    // overlap, or `first` not a program's number.
    Simulator(const std::vector<Program>& programs, const Settings& settings,
              std::optional<std::vector<uint32_t>> positions = std::nullopt, std::optional<uint32_t> first = std::nullopt);
    ~Simulator();
    Simulator(Simulator&&) noexcept;
    Simulator& operator=(Simulator&&) noexcept;

    // Runs the next task of the program whose turn it is. Throws std::logic_error once the round is over.
    Step step();
    // Steps to the round's end (none once it is over) and returns its record.
    RoundRecord run();

    bool over() const;
    // The cycle of the next turn, from 1; once over, the cycle the round ended in.
    uint64_t cycle() const;
    // The programs alive, by number, in order.
    std::vector<uint32_t> alive() const;
    // The instruction in the cell `address` (taken modulo the core size), its values in
    // (-coresize/2, coresize/2]; none for a cell that holds no instruction.
    std::optional<Instruction> cell(int64_t address) const;
    // The core addresses of `program`'s tasks, the next to run first. Throws Error for a number
    // that is no program's.
    std::vector<uint32_t> tasks(std::size_t program) const;
    // `program`'s P-space: empty under rules without one (every rule set so far).
    std::vector<int64_t> pspace(std::size_t program) const;
    const std::vector<uint32_t>& positions() const;
    // The round's record; before its end, as far as it has run.
    RoundRecord record() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace brant::api
