// Recording one round: the core as loaded, then every step, store, decrement and task of the
// round loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mars/engine/core.h"
#include "mars/engine/observer.h"
#include "mars/engine/pspace.h"
#include "mars/engine/simulator.h"
#include "mars/output/celltext.h"

namespace brant {

// The observer of a round (mars/engine/observer.h) that keeps everything a replay needs: it
// appends each block of the round's StepLog to arrays reserved beforehand, so a recorded round
// stays close in cost to a plain one; everything else is worked out after the round. A rule
// set's observed round runs it: `rules.observed_round(m, first, cycles, recorder)`.
struct Recorder final : RoundObserver {
    // One instruction run, with the bounds of its stores and new tasks; a store or predecrement;
    // a task added (StepLog, mars/engine/steplog.h).
    using Step = StepLog::Step;
    using Write = StepLog::Write;
    static constexpr uint32_t kFront = StepLog::kFront;

    // The round as it began.
    uint32_t coresize = 0;
    bool modifiers = true;                 // cells show their modifiers: the rule set's modifiers_shown
    const char* rules = nullptr;           // the name of the rules that ran the round, when told (RoundStart::rules)
    CellLayout layout = CellLayout::rules88;  // how the cells code their instructions
    PSpace pspace_before, pspace_after;    // under the '94 rules: each program's P-space as the round found and left it
    uint64_t cycles = 0;                   // the cycle limit
    std::size_t first = 0;                 // the program that moved first
    std::vector<uint32_t> positions;       // where each program was loaded
    std::vector<Cell> initial;             // the core as loaded
    std::vector<int8_t> loaded_by;         // for each cell, the program loaded there, or -1
    std::vector<std::vector<uint32_t>> initial_tasks;  // each program's queue, next first

    std::vector<Step> steps;
    std::vector<Write> writes;
    std::vector<uint32_t> queue;
    RoundEnd end;
    const Mars* mars = nullptr;            // the core of the round while it runs (for its P-space at the end)

    void began(const RoundStart& start) override;
    void ended(const RoundEnd& round_end) override;
    void took(const StepLog& log) override;
};

// Clears `recorder` and takes the round's starting state from `m` (what `began` does), whose programs have just been
// placed at `positions` with the given lengths; reserves room for a round of `cycles` cycles.
void begin_recording(Recorder& recorder, const Mars& m, const std::vector<uint32_t>& positions,
                     const std::vector<std::size_t>& lengths, std::size_t first, uint64_t cycles);

// The bounds of step `i`'s stores and new tasks in the recorder's arrays.
inline std::size_t writes_end(const Recorder& recorder, std::size_t i) {
    return i + 1 < recorder.steps.size() ? recorder.steps[i + 1].write_begin : recorder.writes.size();
}
inline std::size_t queue_end(const Recorder& recorder, std::size_t i) {
    return i + 1 < recorder.steps.size() ? recorder.steps[i + 1].queue_begin : recorder.queue.size();
}

// The cycle of each step, from 1, counted on the round's clock as the round loop counts turns; a
// death takes away the dead program's share of the turns left.
std::vector<uint32_t> step_cycles(const Recorder& recorder);

// The same cycles, at a cost for each death rather than for each step: the cycles from 1 to the
// last step's as runs of cycles with the same number of steps (a cycle that a death skipped has
// none), and each death's step (from 0) and cycle.
struct RoundCycles {
    struct Run {
        uint64_t steps;   // in each cycle of the run
        uint64_t cycles;  // in a row
    };
    struct Death {
        std::size_t step;
        uint32_t cycle;
    };
    std::vector<Run> runs;
    std::vector<Death> deaths;
};
RoundCycles round_cycles(const Recorder& recorder);

// The most steps a recorded round may have: programs times cycles. A replay holds every step in
// memory, and its page replays them all when it opens.
constexpr uint64_t kMaxRecordedSteps = 4000000;

}  // namespace brant
