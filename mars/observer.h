// What a round reports, step by step, to whoever records it: the hooks of the round loop.
#pragma once

#include <cstdint>

#include "mars/core.h"

namespace brant {

// The hooks do nothing here, so their parameters go unused.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

// What a round reports, step by step, to whoever records it.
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
