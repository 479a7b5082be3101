// Recording one round: the core as loaded, then every step, store, decrement and task of the
// round loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mars/engine/core.h"
#include "mars/engine/observer.h"
#include "mars/engine/simulator.h"

namespace brant {

// The observer of a round (mars/engine/observer.h) that keeps everything a replay needs. The
// hooks only append to arrays reserved beforehand, so a recorded round stays close in cost to
// a plain one; everything else is worked out after the round. A rule set's observed round runs
// it: `rules.observed_round(m, first, cycles, recorder)`.
struct Recorder final : RoundObserver {

    // One instruction run. Its stores are writes[write_begin .. next step's write_begin), its new
    // tasks queue[queue_begin .. next step's queue_begin).
    struct Step {
        Cell cell;            // as fetched, before it acts
        uint16_t address;
        uint8_t program;
        uint8_t died;         // 1 when the program's last task ended with this step
        uint32_t write_begin;
        uint32_t queue_begin;
    };
    // A store, or the predecrement of a cell's B field.
    struct Write {
        uint16_t address;
        Cell cell;                  // the new contents
        uint16_t decremented = 0;   // 1 for a predecrement
    };
    // A task added: its address, with kFront set when it went to the front of the queue.
    static constexpr uint32_t kFront = 1u << 31;

    // The round as it began.
    uint32_t coresize = 0;
    bool modifiers = true;                 // cells show their modifiers: the rule set's modifiers_shown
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

    void executed(int program, uint32_t address, Cell cell) override {
        steps.push_back(Step{cell, static_cast<uint16_t>(address), static_cast<uint8_t>(program), 0,
                             static_cast<uint32_t>(writes.size()), static_cast<uint32_t>(queue.size())});
    }
    void wrote(uint32_t address, Cell cell) override { writes.push_back(Write{static_cast<uint16_t>(address), cell, 0}); }
    void decremented(uint32_t address, Cell cell) override {
        writes.push_back(Write{static_cast<uint16_t>(address), cell, 1});
    }
    void queued(int, uint32_t address, bool front) override { queue.push_back(address | (front ? kFront : 0)); }
    void died(int) override { steps.back().died = 1; }
};

// Clears `recorder` and takes the round's starting state from `m`, whose programs have just been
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

// The cycle of each step, from 1, counted as the round loop counts turns (`cycle_of_turn`); a
// death takes away the dead program's share of the turns left.
std::vector<uint32_t> step_cycles(const Recorder& recorder);

// The most steps a recorded round may have: programs times cycles. A replay holds every step in
// memory, and its page replays them all when it opens.
constexpr uint64_t kMaxRecordedSteps = 4000000;

}  // namespace brant
