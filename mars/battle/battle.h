// A battle: rounds of the loaded programs at drawn positions, counted into a tally, spread over
// threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "mars/battle/loader.h"
#include "mars/battle/results.h"
#include "mars/battle/roundrecord.h"
#include "mars/battle/settings.h"
#include "mars/engine/observer.h"
#include "mars/engine/pspace.h"

namespace brant {

// The generator's first state for the settings: from the fixed position (less the distance),
// the seed, a checksum of the programs' records or instructions (fixed_series), or else drawn from the system's
// random source.
int32_t first_seed(const Settings& s, const std::vector<LoadedProgram>& programs);

// Whether a battle's rounds must run in order, one after another on one core, under the '94 rules:
// where a program holds LDP, a round may read what an earlier one left in P-space; where one holds
// STP and a round is `recorded`, the record shows P-space as the rounds before it left it. (A cell
// of the core is only ever a copy of one already there, so no LDP or STP appears from elsewhere.)
bool rounds_in_order(std::span<const LoadedProgram* const> programs, bool recorded);

// One series of rounds to run: its programs, in order (held by the caller, so that many jobs need
// no room of their own for them), and its seed; `tally` receives the results and `rounds_run` how
// many rounds ran (fewer than asked when a run was stopped).
struct BattleJob {
    std::span<const LoadedProgram* const> programs;
    int32_t seed = 0;
    Tally tally;
    uint32_t rounds_run = 0;
};

// What a caller asks of a run besides its tallies. Every function here but on_battle is called
// with the run's lock held, from whichever thread ran the rounds, never two at a time.
struct RunHooks {
    // After each share of rounds: the rounds done, of all the jobs together, and of how many.
    std::function<void(uint64_t done, uint64_t total)> progress;
    // When it becomes true, no more rounds are begun; those begun are finished and counted.
    const std::atomic<bool>* stop = nullptr;
    // When set, the record of every round, in round order within each job (whatever the threads),
    // with the job's index; `measures` adds each program's counts (mars/engine/measures.h). Such
    // rounds run observed by a Measurer; without it, the plain loop runs.
    std::function<void(std::size_t job, RoundRecord&& record)> on_round;
    bool measures = false;
    // When set, called once for each job whose rounds have all run, its tally and rounds_run
    // final and its records handed on, by the thread that ran its last share, which may take
    // what the job holds: so that a battle's results are made where it ran. In a run of whole
    // battles it is called without the lock, by several threads at once for different jobs, and
    // the job's tally is taken back after it, its room kept for a later battle. A job that a stop
    // or a failure left unfinished is not handed to it.
    std::function<void(std::size_t job, BattleJob& ran)> on_battle;
};

// Runs `s.rounds` rounds of each job under `s.rules` (rules_of_battle) on `threads` threads (1: in
// the calling thread, none started). In each job the first program stands at 0 and moves first in
// the first round; each round the next program moves first (under permute, as drawn); under the
// '94 rules each job's P-space lasts for its rounds, which run in order where rounds_in_order says; round r's positions are the r-th drawn from the
// job's seed, whichever thread runs it, so the tallies are the same for every number of threads.
// The rounds go out in shares of a job's rounds, or, when there are many more jobs than threads
// and none is recorded, as whole jobs, each run by one thread from its first round to its last.
// With `recorded`, round `s.recorded_round` of the first job runs observed by it: told where the
// round began (RoundObserver::began), then its steps; its record goes to `hooks.on_round` as every
// other round's does. What ends any thread of the run (std::bad_alloc, an exception from a hook)
// ends the run: every thread started is joined and the first such exception is thrown here; a
// thread that cannot start throws std::system_error, "cannot start a thread: ...". The tallies are
// then incomplete.
void run_battles(const Settings& s, std::vector<BattleJob>& jobs, unsigned threads, RoundObserver* recorded = nullptr,
                 const RunHooks& hooks = {});

// Readies `pspace` for a battle of `programs` under `s` (the '94 rules): its size, and the spaces
// that programs of the same PIN share.
void begin_battle_pspace(const Settings& s, std::span<const LoadedProgram* const> programs, PSpace& pspace);

// Runs round `round` (from 1) of `programs` alone, observed by `observer` as run_battles observes
// the recorded round: the round that a battle of them under `s` from `seed` runs as its round
// `round`, whatever its threads (its positions and the program moving first the round-th drawn;
// where P-space reaches it, the rounds before it run first, unobserved). Returns its record. So a
// battle may choose its recorded round from its records, then record it.
RoundRecord run_round_observed(const Settings& s, const std::vector<LoadedProgram>& programs, int32_t seed,
                               uint32_t round, RoundObserver& observer);

// The cores this process may run on.
unsigned available_cores();

// The threads a battle under `s` runs on: as many as it says, or else one per core.
unsigned threads_of(const Settings& s);

}  // namespace brant
