// The battle loop's one translation unit: every instance of the rounds of both rule sets, plain
// and observed, and of their single steps. The headers that define the loop (execute.h, round.h,
// rules86_loop.h) refuse to compile anywhere else, so that the 581-instance switch is compiled
// once, here, at -O2 in every build type (see CMakeLists.txt).
#define BRANT_LOOP_TU

#include <memory>

#include "mars/engine/observer.h"
#include "mars/engine/round.h"
#include "mars/engine/rules86.h"
#include "mars/engine/rules86_loop.h"
#include "mars/engine/simulator.h"
#include "mars/engine/steplog.h"

namespace brant {

// The '88 rules.

RoundEnd run_round(Mars& m, std::size_t first, uint64_t cycles) {
    // Two programs whose tasks can never end tie, as their round run to its cycle limit would.
    // Asked here rather than in the plain loop, whose registers its code would crowd.
    if (m.tasks.size() == 2 && detail::no_task_can_end(m)) {
        RoundEnd end;
        end.died_among.assign(2, 0);
        end.alive = 2;
        end.cycle = cycles;
        return end;
    }
    return detail::run_plain_round(m, first, cycles);
}

RoundEnd run_round(Mars& m, std::size_t first, uint64_t cycles, RoundObserver& obs) {
    // The turns in order through one copy of the instructions, for any number of programs: the
    // same rounds as the plain loop of two programs' turns in pairs, at a fraction of its compile
    // time. Each step writes into the log, which reaches the observer a block at a time.
    const auto log = std::make_unique<StepLog>(obs);
    const Machine machine = detail::machine_of(m);
    RoundEnd end = run_turns(m, first, cycles, [&](std::size_t w) {
        log->make_room();
        return detail::take_turn(machine, m.tasks[w], *log, static_cast<int>(w));
    });
    log->hand_over();
    return end;
}

void step(Mars& m, std::size_t program) {
    NoObserver none;
    detail::step_program(m, program, none);
}

// The '86 rules.

RoundEnd run_round86(Mars& m, std::size_t first, uint64_t cycles) {
    NoObserver none;
    return rules86::run_round(m, first, cycles, none);
}

RoundEnd run_round86(Mars& m, std::size_t first, uint64_t cycles, RoundObserver& obs) {
    const auto log = std::make_unique<StepLog>(obs);
    RoundEnd end = rules86::run_round(m, first, cycles, *log);
    log->hand_over();
    return end;
}

void step86(Mars& m, std::size_t program) {
    NoObserver none;
    rules86::run_next(m.core.data(), m.coresize, m.task_limit, m.tasks[program], static_cast<int>(program), none);
}

}  // namespace brant
