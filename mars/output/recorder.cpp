// Recording one round: its starting state, the round's steps as its log hands them over, and the
// cycle of each recorded step. The round itself is a rule set's observed round
// (mars/engine/loop.cpp), with the recorder as its observer.
#include "mars/output/recorder.h"

#include <algorithm>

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

// Appended item by item: as bytes, the arrays would first be set to zero and then copied, at a
// cost to instructions as large as their size in bytes (a Cell's default values rule out
// leaving them unset).
void Recorder::took(const StepLog& log) {
    steps.insert(steps.end(), log.steps.begin(), log.steps.begin() + log.step_count);
    writes.insert(writes.end(), log.writes.begin(), log.writes.begin() + log.write_count);
    queue.insert(queue.end(), log.queue.begin(), log.queue.begin() + log.queue_count);
}

std::vector<uint32_t> step_cycles(const Recorder& recorder) {
    std::vector<uint32_t> out(recorder.steps.size());
    uint64_t alive = recorder.positions.size();
    uint64_t turns = alive * recorder.cycles;  // turns left, for all programs together
    for (std::size_t i = 0; i < recorder.steps.size(); ++i) {
        uint64_t cycles_left = (turns + alive - 1) / alive;
        out[i] = static_cast<uint32_t>(recorder.cycles - cycles_left + 1);
        if (recorder.steps[i].died && alive > 1) {
            turns = static_cast<uint64_t>(turns_after_death(static_cast<int64_t>(turns), static_cast<uint32_t>(alive)));
            --alive;
        }
        --turns;
    }
    return out;
}

}  // namespace brant
