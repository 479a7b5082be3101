// What each program did in a round, counted by an observer of the observed round: the cycles it
// lived, the peak of its tasks, the tasks it spawned and the cells it stored to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mars/engine/clock.h"
#include "mars/engine/core.h"
#include "mars/engine/observer.h"
#include "mars/engine/programmeasures.h"
#include "mars/engine/simulator.h"

namespace brant {


// The observer (mars/engine/observer.h) that counts them, for any rule set's observed round.
// Tasks are counted from the hooks: each step takes one, each task queued adds one, and those
// queued beyond a step's first are spawned. Turns are counted on the round's clock, as run_turns
// counts them, so that each step's cycle is known.
struct Measurer final : RoundObserver {
    RoundClock clock;                  // the round's clock, at the step that runs
    std::vector<ProgramMeasures> out;  // one per program
    std::vector<uint32_t> tasks;       // each program's tasks now
    std::vector<uint32_t> written_in;  // per program and cell: the round that program last stored there
    uint32_t round = 0;                // counts rounds, so written_in need not be cleared
    uint32_t coresize = 0;
    bool started = false;
    int current = 0;                   // the program whose step runs
    uint32_t queued_in_step = 0;

    void executed(int program, uint32_t address, Cell cell) override;
    void wrote(uint32_t address, Cell cell) override;
    void queued(int program, uint32_t address, bool front) override;
    void died(int program) override;
};

// Makes `m` ready to count a round of `programs` programs, each with one task, in a core of
// `coresize` cells with `cycles` cycles.
void begin_measures(Measurer& m, std::size_t programs, uint32_t coresize, uint64_t cycles);

// Ends the count of a round that ended as `end`: the programs that lived to its end are given
// the cycle it ended in.
void finish_measures(Measurer& m, const RoundEnd& end);

}  // namespace brant
