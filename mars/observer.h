// What a round reports, step by step, to whoever records it.
#pragma once

#include <cstdint>

#include "mars/core.h"

namespace brant {

// The observer of a round that records nothing. A round loop is a template over its observer,
// and every call into it stands in `if constexpr (Observer::kActive)`, so a plain battle
// compiles to the loop it would be without the hooks.
struct NoObserver {
    static constexpr bool kActive = false;
    void executed(int /*program*/, uint32_t /*address*/, Cell /*cell*/) {}  // before it acts; cell as fetched
    void wrote(uint32_t /*address*/, Cell /*cell*/) {}        // every store into the core, the
                                                              // predecrement included, and a store
                                                              // that leaves the cell unchanged
    void queued(int /*program*/, uint32_t /*address*/, bool /*front*/) {}  // each task added, in order
    void died(int /*program*/) {}                             // the program's last task ended
};

}  // namespace brant
