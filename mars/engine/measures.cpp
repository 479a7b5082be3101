// Counting what each program did in a round, from the hooks of the observed round.
#include "mars/engine/measures.h"

namespace brant {

void Measurer::executed(int program, uint32_t, Cell) {
    // The tick waits for the next step to begin, so a death reported after this call still reads
    // its own step's cycle.
    if (started) clock.tick();
    started = true;
    current = program;
    --tasks[program];
    queued_in_step = 0;
}

void Measurer::wrote(uint32_t address, Cell) {
    uint32_t& last = written_in[static_cast<std::size_t>(current) * coresize + address];
    if (last != round) {
        last = round;
        ++out[current].cells_written;
    }
}

void Measurer::queued(int program, uint32_t, bool) {
    // A split from a single task takes the count 1, 0, 1, 2: one spawned, peak 2.
    if (++queued_in_step > 1) ++out[program].spawned;
    if (++tasks[program] > out[program].peak_tasks) out[program].peak_tasks = tasks[program];
}

void Measurer::died(int program) {
    out[program].cycles_alive = clock.cycle();
    if (clock.alive > 1) clock.death();
}

void begin_measures(Measurer& m, std::size_t programs, uint32_t coresize, uint64_t cycles) {
    const std::size_t cells = programs * coresize;
    // Old stamps never equal the new round number, even if the same total is divided differently
    // among programs; clearing before the counter wraps keeps that true, and rounds count from 1
    // so that 0 matches none.
    if (m.written_in.size() != cells || m.round == UINT32_MAX) {
        m.written_in.assign(cells, 0);
        m.round = 0;
    }
    ++m.round;
    m.coresize = coresize;
    m.out.assign(programs, ProgramMeasures{0, 1, 0, 0});
    m.tasks.assign(programs, 1);
    m.clock = start_clock(cycles, programs);
    m.started = false;
    m.current = 0;
    m.queued_in_step = 0;
}

void finish_measures(Measurer& m, const RoundEnd& end) {
    // Programs that died keep the cycle stored at their death.
    for (std::size_t p = 0; p < m.out.size(); ++p)
        if (end.died_among[p] == 0) m.out[p].cycles_alive = end.cycle;
}

}  // namespace brant
