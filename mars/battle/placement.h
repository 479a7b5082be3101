// Where programs are loaded: the seeded generator and the positions it draws round by round.
#pragma once

#include <cstdint>
#include <vector>

#include "mars/battle/settings.h"

namespace brant {

// The generator: a minimal-standard multiplicative generator over 1..2^31-2. Zero stays zero.
int32_t next_seed(int32_t seed);

// Drawing positions for the programs other than the first, which always stands at 0, in the core
// size of the settings and at least their distance (distance_of) apart.
struct Placement {
    int32_t seed = 0;        // the generator's state, carried from round to round
    std::vector<uint32_t> positions{};  // this round's positions, one per program
};

// Draws the positions of the next round under `s` into `p.positions` (sized `programs`). With two
// programs the second stands at distance + seed modulo the room left, and the seed moves on
// once; with more, each draw moves the seed first, redrawing on an overlap, and when that does
// not settle the programs are spread over the core in a shuffled order.
void draw_positions(Placement& p, const Settings& s, std::size_t programs);

}  // namespace brant
