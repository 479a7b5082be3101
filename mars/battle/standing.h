// A program's place in the table of a round robin or a benchmark: plain data that the library
// hands out as it is. This header stands alone (the library installs it).
#pragma once

#include <cstddef>
#include <cstdint>

namespace brant {

// Each program's totals over the pairs it played.
struct Standing {
    std::size_t program = 0;  // index in the order given
    uint64_t wins = 0, losses = 0, ties = 0, score = 0;
    uint32_t pairs = 0;       // the pairs it played
};

}  // namespace brant
