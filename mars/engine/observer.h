// What a round reports, step by step, to whoever watches it: the plain battle watches nothing
// (NoObserver); a recorder, a test or a tool watches through RoundObserver.
#pragma once

#include <cstdint>

#include "mars/engine/core.h"

namespace brant {

// The hooks of a round, in the order a step calls them:
//   executed  the instruction about to act, as fetched
//   wrote       every store into the core, a store that leaves the cell unchanged included
//   decremented a predecrement of a cell's B field
//   queued    each task added, in order; `front` when it went to the front of the queue
//   died      the program's last task ended
// NoObserver has them all empty and is compiled out of the plain loop (kActive false).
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
// observed loop is compiled once, for this interface, so a new observer costs no new copy of it.
struct RoundObserver {
    static constexpr bool kActive = true;
    virtual ~RoundObserver() = default;
    virtual void executed(int program, uint32_t address, Cell cell) = 0;
    virtual void wrote(uint32_t address, Cell cell) = 0;
    // A predecrement of the cell's B field; an observer that does not tell it apart sees a store.
    virtual void decremented(uint32_t address, Cell cell) { wrote(address, cell); }
    virtual void queued(int program, uint32_t address, bool front) = 0;
    virtual void died(int program) = 0;
};

}  // namespace brant
