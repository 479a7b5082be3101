// What a round reports, step by step, to whoever records it; the plain battle records nothing.
#pragma once

#include <cstdint>

#include "mars/engine/core.h"

namespace brant {

// What a round reports, step by step, to whoever records it.
// (The hooks do nothing, so their parameters go unused.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
struct NoObserver {
    static constexpr bool kActive = false;
    void executed(int program, uint32_t address, Cell cell) {}  // before it acts; cell as fetched
    void wrote(uint32_t address, Cell cell) {}        // every store into the core, a store
                                                      // that leaves the cell unchanged included
    void decremented(uint32_t address, Cell cell) {}  // a predecrement of the cell's B field
    void queued(int program, uint32_t address, bool front) {}  // each task added, in order
    void died(int program) {}                          // the program's last task ended
};
#pragma GCC diagnostic pop

// Reports a predecrement: to the observer's `decremented` hook, or as a store to one that has
// none.
template <class Observer>
[[gnu::always_inline]] inline void report_decrement(Observer& obs, uint32_t address, Cell cell) {
    if constexpr (requires { obs.decremented(address, cell); })
        obs.decremented(address, cell);
    else
        obs.wrote(address, cell);
}

}  // namespace brant
