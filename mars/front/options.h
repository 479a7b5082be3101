// The command line of BRANTM: battle options, named as the reference simulator names them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mars/battle/settings.h"
#include "mars/battle/settingscheck.h"
#include "mars/engine/ruleset.h"

namespace brant {

// The rules a battle runs by: those of ICWS'88, or those of ICWS'86 (--rules 86).
enum class Rules { r88, r86 };

struct Options {
    uint32_t rounds = 1;          // -r
    uint32_t coresize = 8000;     // -s
    uint32_t cycles = 80000;      // -c: turns of each program before a round is a tie
    uint32_t processes = 8000;    // -p: tasks one program may have; the rules' default_task_limit unless given
    bool processes_given = false; // -p was given
    uint32_t max_length = 100;    // -l: instructions in one program
    uint32_t distance = 0;        // -d: least distance between programs; 0 until parsed, then -l if not given
    std::optional<uint32_t> fixed_position;  // -F: the second program's position in the first round
    std::optional<int32_t> seed;             // -g: the position generator's first state
    bool fixed_series = false;    // -f: the seed is taken from the programs themselves
    bool koth = false;            // -k: one line of wins and ties per program
    bool quiet = false;           // -q: no warnings (the assembler's, and of an object older than its source)
    Rules rules = Rules::r88;     // --rules 86|88
    bool eighty_eight = false;    // -8: the '88 rules, as --rules 88
    uint32_t threads = 0;         // -j: threads to run rounds on; 0 for one per core
    bool round_robin = false;     // --round-robin: every pair of different programs in turn
    bool benchmark = false;       // --benchmark: the first program against each of the others
    uint32_t shard = 0, shards = 0;  // --shard K/N: only the K-th of N shares of the pairs; 0 for all
    bool merge = false;           // --merge: the files are shards to combine into one table
    bool help = false;            // --help: print the usage, run nothing
    bool version = false;         // --version: print the version, run nothing
    std::string replay_path;      // --replay: the replay page to write, or ""
    std::string trace_path;       // --trace: the trace to write, "-" for standard output, or ""
    uint32_t recorded_round = 0;  // --round: the round that --replay and --trace record, from 1; 0 until parsed
    std::string rounds_path;      // --rounds: the file of one line per round, "-" for standard output, or ""
    bool measures = false;        // --measures: each program's counts on each --rounds line
    std::vector<std::string> files;
};

// Parses the arguments after the program's name. Options stand before, between or after the
// files. Short flags combine in one argument (-bk); a letter that takes a value takes the rest of
// its argument (-r10, -br10) or else the next argument. A long option takes its value as the next
// argument or after '=' (--name VALUE, --name=VALUE). --help anywhere sets `help` alone and ends
// the parse. On failure returns false with `error` saying which option is wrong and why.
bool parse_options(const std::vector<std::string>& args, Options& out, std::string& error);

// The rule set the options choose.
const RuleSet& rule_set(const Options& o);

// The settings of the battle, or of each pair of the round robin, that the options ask for.
BattleSettings battle_settings(const Options& o);

// The usage text, ending in a newline: every option with its range and default, how files are
// found, and the exit statuses.
std::string usage_text();

}  // namespace brant
