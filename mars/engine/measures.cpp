// The rounds that count what each program did: the round loops of both rules compiled for the
// measuring observer, through the turns in order, so a measured round runs to its true end.
#include "mars/engine/measures.h"

#include "mars/engine/round.h"
#include "mars/engine/rules86.h"

namespace brant {

namespace {

void finish(Measurer& m, const RoundEnd& end) {
    for (std::size_t p = 0; p < m.out.size(); ++p)
        if (end.died_among[p] == 0) m.out[p].cycles_alive = end.cycle;
}

}  // namespace

void begin_measures(Measurer& m, std::size_t programs, uint32_t coresize, uint64_t cycles) {
    const std::size_t cells = programs * coresize;
    if (m.written_in.size() != cells || m.round == UINT32_MAX) {
        m.written_in.assign(cells, 0);
        m.round = 0;
    }
    ++m.round;
    m.coresize = coresize;
    m.cycles = cycles;
    m.out.assign(programs, ProgramMeasures{0, 1, 0, 0});
    m.tasks.assign(programs, 1);
    m.alive = static_cast<uint32_t>(programs);
    m.turns = static_cast<int64_t>(programs * cycles);
    m.started = false;
    m.current = 0;
    m.queued_in_step = 0;
}

RoundEnd run_measured_round(Mars& mars, std::size_t first, uint64_t cycles, Measurer& m) {
    // The turns in order through one copy of the instructions: the same rounds as the loop of two
    // programs' turns in pairs (as the recorder runs them).
    RoundEnd end = run_turns(mars, first, cycles, [&](std::size_t w) { return detail::step_program(mars, w, m); });
    finish(m, end);
    return end;
}

RoundEnd run_measured_round86(Mars& mars, std::size_t first, uint64_t cycles, Measurer& m) {
    RoundEnd end = run_round86<Measurer>(mars, first, cycles, m);
    finish(m, end);
    return end;
}

}  // namespace brant
