// Where programs are loaded: the seeded generator and the positions it draws round by round.
#pragma once

#include <cstdint>
#include <vector>

namespace brant {

// The generator: a minimal-standard multiplicative generator over 1..2^31-2. Zero stays zero.
int32_t next_seed(int32_t seed);

// Drawing positions for the programs other than the first, which always stands at 0.
struct Placement {
    uint32_t coresize = 0;
    uint32_t distance = 0;   // the least distance between two programs' first cells
    int32_t seed = 0;        // the generator's state, carried from round to round
    std::vector<uint32_t> positions;  // this round's positions, one per program
};

// Draws the positions of the next round into `p.positions` (sized `programs`). With two
// programs the second stands at distance + seed modulo the room left, and the seed moves on
// once; with more, each draw moves the seed first, redrawing on an overlap, and when that does
// not settle the programs are spread over the core in a shuffled order.
void draw_positions(Placement& p, std::size_t programs);

}  // namespace brant
