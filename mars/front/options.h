// The command line of BRANTM: battle options, named as the reference simulator names them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mars/battle/roundevent.h"
#include "mars/battle/settings.h"

namespace brant {

struct Options {
    Settings settings;            // -r -s -c -p -l -d -F -g -f --rules -j --round -S -P: the battle's settings
    bool koth = false;            // -k: one line of wins and ties per program
    bool quiet = false;           // -q: no warnings (the assembler's, and of an object older than its source or whose source has errors)
    bool eighty_eight = false;    // -8: the '88 subset of the hills' dialect alone, and the '88 rules
    bool rules_given = false;     // --rules was given
    bool listing = false;         // -r 0: print each program as assembled, run nothing
    bool load_text = false;       // -A: print each program as a load file, run nothing
    bool round_robin = false;     // --round-robin: every pair of different programs in turn
    bool benchmark = false;       // --benchmark: the first program against each of the others
    uint32_t shard = 0, shards = 0;  // --shard K/N: only the K-th of N shares of the pairs; 0 for all
    bool merge = false;           // --merge: the files are shards to combine into one table
    bool help = false;            // --help: print the usage, run nothing
    bool version = false;         // --version: print the version, run nothing
    std::string replay_path;      // --replay: the replay page to write, or ""
    std::string trace_path;       // --trace: the trace to write, "-" for standard output, or ""
    bool round_given = false;     // --round was given
    RoundEvent round_event;       // --round lost:NAME, won:NAME or tie; else its kind is none
    bool rounds_given = false;    // -r was given (else -P runs every combination once)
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

// The usage text, ending in a newline: every option with its range and default, how files are
// found, and the exit statuses.
std::string usage_text();

}  // namespace brant
