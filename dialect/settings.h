// The settings of a battle that a program of the hills' dialect is assembled for: its predefined
// constants and whether the '88 subset alone is taken.
#pragma once

#include <cstdint>

namespace brant::dialect {

// The value of VERSION in a program: the version of the reference MARS whose dialect this is,
// 0.9.4, as it gives it.
constexpr int kDialectVersion = 94;

// The largest core whose fields an Instruction holds: every field in (-size/2, size/2] fits int16_t.
constexpr long kMaxCoreSize = 65535;

struct Settings {
    long core_size = 8000;       // CORESIZE
    long max_processes = 8000;   // MAXPROCESSES
    long max_cycles = 80000;     // MAXCYCLES
    long max_length = 100;       // MAXLENGTH: a longer program is refused
    long min_distance = 100;     // MINDISTANCE
    long rounds = 1;             // ROUNDS (a listing alone, `-r 0`, is assembled for 0 rounds)
    long warriors = 2;           // WARRIORS: how many programs the battle holds
    long pspace_size = 0;        // PSPACESIZE; 0: the core size over the largest of 16..1 that divides it
    long read_limit = 0;         // READLIMIT; 0: the core size
    long write_limit = 0;        // WRITELIMIT; 0: the core size
    bool icws88 = false;         // the '88 subset alone (`-8`): no modifiers, ORG, PIN or '94 opcodes and modes
    // The first program of a run: the reference MARS leaves its registers w and s at WARRIORS
    // (from its check of the score formula) for the first program it assembles, and at 0 for
    // the others, which a program that reads them as names sees.
    bool first_program = true;
};

// The value each predefined constant stands for, the defaults worked out.
long pspace_size(const Settings& s);
inline long read_limit(const Settings& s) { return s.read_limit ? s.read_limit : s.core_size; }
inline long write_limit(const Settings& s) { return s.write_limit ? s.write_limit : s.core_size; }

}  // namespace brant::dialect
