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
    void wrote(uint32_t address, Cell cell) {}        // every store into the core, the
                                                      // predecrement included, and a store
                                                      // that leaves the cell unchanged
    void queued(int program, uint32_t address, bool front) {}  // each task added, in order
    void died(int program) {}                          // the program's last task ended
};
#pragma GCC diagnostic pop

}  // namespace brant
