// What a round reports, step by step, to whoever watches it: the plain battle watches nothing
// (NoObserver); a recorder, a test or a tool watches through RoundObserver, to which the observed
// round hands its StepLog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mars/engine/core.h"
#include "mars/engine/steplog.h"

namespace brant {

struct Mars;      // mars/engine/simulator.h
struct RoundEnd;  // likewise
struct RuleSet;   // mars/engine/ruleset.h

// What a round starts from, as the battle that runs it places the programs: the core and the
// queues of `mars`, the programs' positions and lengths, the one that moves first, the cycle
// limit, and whether the rule set's cells show their modifiers; the rules that run it, whose
// layout the cells' codes have (nullptr: the '88 rules').
struct RoundStart {
    const Mars& mars;
    const std::vector<uint32_t>& positions;
    const std::vector<std::size_t>& lengths;
    std::size_t first;
    uint64_t cycles;
    bool modifiers_shown;
    const RuleSet* rules = nullptr;
};

// The hooks of a round, in the order a step calls them:
//   executed    the instruction about to act, as fetched
//   wrote       every store into the core, a store that leaves the cell unchanged included
//   decremented a predecrement of a cell's B field
//   queued      each task added, in order; `front` when it went to the front of the queue
//   died        the program's last task ended
// NoObserver has them all empty and is compiled out of the plain loop (kActive false); the
// observed loop's, StepLog's, append to its arrays.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
struct NoObserver {
    static constexpr bool kActive = false;
    void executed(int program, uint32_t address, Cell cell) {}
    void wrote(uint32_t address, Cell cell) {}
    void decremented(uint32_t address, Cell cell) {}
    void queued(int program, uint32_t address, bool front) {}
    void died(int program) {}
};
#pragma GCC diagnostic pop

// Whoever watches an observed round (run_round with an observer, mars/engine/simulator.h). The
// observed loop is compiled once, writing every step into a StepLog (mars/engine/steplog.h), so a
// new observer costs no new copy of it and the loop makes no call for each event.
//
// An observer either reads the log a block at a time (override `took`, as the Recorder does) or
// overrides the hooks, the same as NoObserver's, which the default `took` calls for each event in
// the order the step made it. Either way it hears of a step after the step ran, up to a block
// of steps later: the hooks carry what they report, and the core as it stands then may be ahead.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
struct RoundObserver {
    virtual ~RoundObserver() = default;
    // Before the round's first step, from the battle that runs it; an observer that keeps where
    // the round began (the Recorder) takes it here.
    virtual void began(const RoundStart& start) {}
    // After the round's last step, from the battle that ran it: how it ended.
    virtual void ended(const RoundEnd& end) {}
    // The steps since the last call, in order, with their stores and tasks: during the round
    // each time the log fills, and the rest before the round returns.
    virtual void took(const StepLog& log);
    virtual void executed(int program, uint32_t address, Cell cell) {}
    virtual void wrote(uint32_t address, Cell cell) {}
    // A predecrement of the cell's B field; an observer that does not tell it apart sees a store.
    virtual void decremented(uint32_t address, Cell cell) { wrote(address, cell); }
    virtual void queued(int program, uint32_t address, bool front) {}
    virtual void died(int program) {}
};
#pragma GCC diagnostic pop

}  // namespace brant
