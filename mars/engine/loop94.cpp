// The '94 loop's one translation unit: the rounds of the '94 rules, plain and observed, and their
// single step, compiled once from mars/engine/rules94_loop.h (see CMakeLists.txt).
#define BRANT_LOOP94_TU

#include <memory>

#include "mars/engine/observer.h"
#include "mars/engine/pspace.h"
#include "mars/engine/rules94.h"
#include "mars/engine/rules94_loop.h"
#include "mars/engine/simulator.h"
#include "mars/engine/steplog.h"

namespace brant {

namespace {

// The P-spaces of the Mars, fresh ones of the default size when they were not readied for its
// number of programs.
PSpace& ready_pspace(Mars& m) {
    if (m.pspace.result.size() != m.tasks.size() || m.pspace.size == 0)
        begin_pspace_battle(m.pspace, default_pspace_size(m.coresize), m.tasks.size(), m.coresize);
    return m.pspace;
}

rules94::Machine machine_of(Mars& m) { return rules94::Machine{m.core.data(), m.coresize, m.processes, &ready_pspace(m)}; }

// One program's turn among any number: its next task, through one copy of the instruction.
template <class Observer>
[[gnu::noinline]] bool take_turn(const rules94::Machine& machine, TaskQueue& q, Observer& obs, int program) {
    const bool ended = rules94::run_task(machine, q, q.pop(), obs, program);
    if constexpr (Observer::kActive)
        if (ended) obs.died(program);
    return ended;
}

// Two programs' turns in pairs, each queue held in a local copy: the first death ends the round,
// as run_turns ends it.
RoundEnd run_pair(Mars& mars, std::size_t first, uint64_t cycles) {
    NoObserver none;
    const rules94::Machine m = machine_of(mars);
    const int pa = static_cast<int>(first), pb = pa ^ 1;
    TaskQueue qa = mars.tasks[pa], qb = mars.tasks[pb];
    RoundEnd end;
    end.died_among.assign(2, 0);
    end.alive = 2;
    end.cycle = cycles;
    for (uint64_t left = cycles; left != 0; --left) {
        int died = -1;
        if (rules94::run_task(m, qa, qa.pop(), none, pa)) died = pa;
        else if (rules94::run_task(m, qb, qb.pop(), none, pb)) died = pb;
        if (died >= 0) {
            end.died_among[died] = 2;
            end.alive = 1;
            end.cycle = cycles - left + 1;
            break;
        }
    }
    mars.tasks[pa] = qa;
    mars.tasks[pb] = qb;
    return end;
}

}  // namespace

RoundEnd run_round94(Mars& m, std::size_t first, uint64_t cycles) {
    RoundEnd end;
    if (m.tasks.size() == 2) {
        end = run_pair(m, first, cycles);
    } else {
        NoObserver none;
        const rules94::Machine machine = machine_of(m);
        end = run_turns(m, first, cycles, [&](std::size_t w) { return take_turn(machine, m.tasks[w], none, static_cast<int>(w)); });
    }
    end_pspace_round(m.pspace, end.died_among, end.alive);
    return end;
}

RoundEnd run_round94(Mars& m, std::size_t first, uint64_t cycles, RoundObserver& obs) {
    const auto log = std::make_unique<StepLog>(obs);
    const rules94::Machine machine = machine_of(m);
    RoundEnd end = run_turns(m, first, cycles, [&](std::size_t w) {
        log->make_room();
        return take_turn(machine, m.tasks[w], *log, static_cast<int>(w));
    });
    log->hand_over();
    end_pspace_round(m.pspace, end.died_among, end.alive);
    return end;
}

void step94(Mars& m, std::size_t program) {
    NoObserver none;
    take_turn(machine_of(m), m.tasks[program], none, static_cast<int>(program));
}

}  // namespace brant
