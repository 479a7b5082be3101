// Recording one round: its starting state, the round's steps as its log hands them over, and the
// cycle of each recorded step. The round itself is a rule set's observed round
// (mars/engine/loop.cpp), with the recorder as its observer.
#include "mars/output/recorder.h"

#include <algorithm>

#include "mars/engine/clock.h"
#include "mars/engine/ruleset.h"
#include "mars/engine/rules94.h"

namespace brant {

void begin_recording(Recorder& recorder, const Mars& m, const std::vector<uint32_t>& positions,
                     const std::vector<std::size_t>& lengths, std::size_t first, uint64_t cycles) {
    recorder = Recorder{};
    recorder.coresize = m.coresize;
    recorder.cycles = cycles;
    recorder.first = first;
    recorder.positions = positions;
    recorder.initial = m.core;
    recorder.loaded_by.assign(m.coresize, -1);
    for (std::size_t p = 0; p < positions.size(); ++p) {
        uint32_t at = positions[p];
        for (std::size_t k = 0; k < lengths[p]; ++k) {
            recorder.loaded_by[at] = static_cast<int8_t>(p);
            if (++at == m.coresize) at = 0;
        }
    }
    for (const TaskQueue& q : m.tasks) recorder.initial_tasks.push_back(q.contents());
    // Room for the whole round, so that recording never stops to grow an array. Most steps
    // store once and queue once.
    std::size_t expected = static_cast<std::size_t>(std::min<uint64_t>(cycles * positions.size(), kMaxRecordedSteps));
    recorder.steps.reserve(expected);
    recorder.writes.reserve(expected);
    recorder.queue.reserve(expected);
}

void Recorder::began(const RoundStart& start) {
    begin_recording(*this, start.mars, start.positions, start.lengths, start.first, start.cycles);
    modifiers = start.modifiers_shown;
    if (start.rules) rules = start.rules->name;
    if (start.rules == &kRules94) {
        layout = CellLayout::rules94;
        pspace_before = start.mars.pspace;
        mars = &start.mars;
    }
}

void Recorder::ended(const RoundEnd& round_end) {
    end = round_end;
    if (mars) pspace_after = mars->pspace;
    mars = nullptr;
}

// Appended item by item: as bytes, the arrays would first be set to zero and then copied, at a
// cost to instructions as large as their size in bytes (a Cell's default values rule out
// leaving them unset).
void Recorder::took(const StepLog& log) {
    steps.insert(steps.end(), log.steps.begin(), log.steps.begin() + log.step_count);
    writes.insert(writes.end(), log.writes.begin(), log.writes.begin() + log.write_count);
    queue.insert(queue.end(), log.queue.begin(), log.queue.begin() + log.queue_count);
}

namespace {

// The rule of step_cycles, a stretch of steps at a time. Between two deaths the programs alive
// stay the same, so the turns left fall by one a step and the cycle moves on every `alive`
// steps: `cycles(step, cycle, steps, count)` says that from `step` on, `count` cycles from
// `cycle` on have `steps` steps each; `died(step, cycle)` that a program died at `step`.
template <class Cycles, class Died>
void walk_cycles(const Recorder& recorder, Cycles&& cycles, Died&& died) {
    const std::size_t n = recorder.steps.size();
    if (recorder.positions.empty()) return;
    RoundClock clock = start_clock(recorder.cycles, recorder.positions.size());
    for (std::size_t i = 0; i < n;) {
        std::size_t death = i;  // the stretch runs to the next death, or to the end
        while (death < n && !recorder.steps[death].died) ++death;
        const std::size_t end = death < n ? death + 1 : n;
        // Step i's cycle, and the steps left in it: the turns left down to the previous multiple
        // of the programs alive.
        const uint64_t alive = clock.alive;
        uint64_t cycle = clock.cycle();
        const uint64_t cycles_left = recorder.cycles - cycle + 1;
        std::size_t at = i;
        uint64_t left = end - i;
        const uint64_t first = std::min<uint64_t>(static_cast<uint64_t>(clock.turns) - (cycles_left - 1) * alive, left);
        cycles(at, cycle, first, 1);
        at += first;
        left -= first;
        if (const uint64_t full = left / alive; full > 0) {
            cycles(at, cycle + 1, alive, full);
            at += full * alive;
            left -= full * alive;
            cycle += full;
        }
        if (left > 0) cycles(at, ++cycle, left, 1);
        clock.turns -= static_cast<int64_t>(end - 1 - i);  // the turns left at the stretch's last step
        if (death < n) {
            died(death, static_cast<uint32_t>(cycle));
            if (clock.alive > 1) clock.death();
        }
        clock.tick();
        i = end;
    }
}

}  // namespace

std::vector<uint32_t> step_cycles(const Recorder& recorder) {
    std::vector<uint32_t> out(recorder.steps.size());
    walk_cycles(
        recorder,
        [&](std::size_t step, uint64_t cycle, uint64_t steps, uint64_t count) {
            for (uint64_t k = 0; k < count; ++k, step += steps)
                std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(step), steps, static_cast<uint32_t>(cycle + k));
        },
        [](std::size_t, uint32_t) {});
    return out;
}

RoundCycles round_cycles(const Recorder& recorder) {
    RoundCycles out;
    auto run = [&](uint64_t steps, uint64_t count) {
        if (count == 0) return;
        if (!out.runs.empty() && out.runs.back().steps == steps)
            out.runs.back().cycles += count;
        else
            out.runs.push_back({steps, count});
    };
    // The cycle being counted, and its steps so far: a death's cycle may go on after it.
    uint64_t cycle = 1, steps_in_cycle = 0;
    auto add = [&](uint64_t c, uint64_t steps) {
        if (c != cycle) {
            run(steps_in_cycle, 1);
            run(0, c - cycle - 1);
            cycle = c;
            steps_in_cycle = 0;
        }
        steps_in_cycle += steps;
    };
    walk_cycles(
        recorder,
        [&](std::size_t, uint64_t c, uint64_t steps, uint64_t count) {
            add(c, steps);
            if (count > 1) {
                run(steps_in_cycle, 1);
                run(steps, count - 2);
                cycle = c + count - 1;
                steps_in_cycle = steps;
            }
        },
        [&](std::size_t step, uint32_t c) { out.deaths.push_back({step, c}); });
    if (!recorder.steps.empty()) run(steps_in_cycle, 1);
    return out;
}

}  // namespace brant
