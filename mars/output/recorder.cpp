// Recording one round: its starting state, the round loops of both rules compiled for the
// recorder, and the cycle of each recorded step.
#include "mars/output/recorder.h"

#include <algorithm>

#include "mars/engine/round.h"
#include "mars/engine/rules86.h"

namespace brant {

void begin_recording(Recorder& r, const Mars& m, const std::vector<uint32_t>& positions,
                     const std::vector<std::size_t>& lengths, std::size_t first, uint64_t cycles) {
    r = Recorder{};
    r.coresize = m.coresize;
    r.cycles = cycles;
    r.first = first;
    r.positions = positions;
    r.initial = m.core;
    r.loaded_by.assign(m.coresize, -1);
    for (std::size_t p = 0; p < positions.size(); ++p) {
        uint32_t at = positions[p];
        for (std::size_t k = 0; k < lengths[p]; ++k) {
            r.loaded_by[at] = static_cast<int8_t>(p);
            if (++at == m.coresize) at = 0;
        }
    }
    for (const TaskQueue& q : m.tasks) r.initial_tasks.push_back(q.contents());
    // Room for the whole round, so that recording never stops to grow an array. Most steps
    // store once and queue once.
    std::size_t expected = static_cast<std::size_t>(std::min<uint64_t>(cycles * positions.size(), kMaxRecordedSteps));
    r.steps.reserve(expected);
    r.writes.reserve(expected);
    r.queue.reserve(expected);
}

std::vector<uint32_t> step_cycles(const Recorder& r) {
    std::vector<uint32_t> out(r.steps.size());
    uint64_t alive = r.positions.size();
    uint64_t turns = alive * r.cycles;  // turns left, for all programs together
    for (std::size_t i = 0; i < r.steps.size(); ++i) {
        out[i] = static_cast<uint32_t>(cycle_of_turn(r.cycles, static_cast<int64_t>(turns), static_cast<uint32_t>(alive)));
        if (r.steps[i].died && alive > 1) {
            turns = static_cast<uint64_t>(turns_after_death(static_cast<int64_t>(turns), static_cast<uint32_t>(alive)));
            --alive;
        }
        --turns;
    }
    return out;
}

RoundEnd run_round(Mars& m, std::size_t first, uint64_t cycles, Recorder& r) {
    // The turns in order through one copy of the instructions, for any number of programs: the
    // same rounds as the loop of two programs' turns in pairs, which a plain battle runs, at a
    // fraction of its compile time (a recorded round is one round, so its speed matters less).
    return run_turns(m, first, cycles, [&](std::size_t w) { return detail::step_program(m, w, r); });
}

RoundEnd run_round86(Mars& m, std::size_t first, uint64_t cycles, Recorder& r) {
    return run_round86<Recorder>(m, first, cycles, r);
}

}  // namespace brant
