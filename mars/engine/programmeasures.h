// What one program did in one round, as the Measurer counts it (mars/engine/measures.h): plain
// data that the library hands out as it is. This header stands alone (the library installs it).
#pragma once

#include <cstdint>

namespace brant {

// One program's counts for one round.
struct ProgramMeasures {
    uint64_t cycles_alive = 0;   // the cycle it died in, or the round's last cycle when it lived on
    uint32_t peak_tasks = 0;     // the most tasks it had at once, its first included
    uint64_t spawned = 0;        // tasks it added beyond the one that goes on (SPL's new task)
    uint32_t cells_written = 0;  // distinct cells it stored to: a store that leaves a cell as it
                                 // was counts, and so does a decrement

    friend bool operator==(const ProgramMeasures&, const ProgramMeasures&) = default;
};

}  // namespace brant
