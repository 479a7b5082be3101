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
    uint32_t first = 0;      // this round's program that moves first
    uint32_t round = 0;      // the rounds drawn so far
    std::vector<uint32_t> untaken{};  // under permute: the combinations not yet run, position * 2 + first
};

// Draws the positions of the next round under `s` into `p.positions` (sized `programs`), and who
// moves first into `p.first`: each program in turn, from the first. With two programs the second
// stands at distance + seed modulo the room left, and the seed moves on once; with more, each
// draw moves the seed first, redrawing on an overlap, and when that does not settle the programs
// are spread over the core in a shuffled order. Under `s.permute` (two programs) the seed picks
// one of the combinations of position and order not yet run, which the last one not yet run
// replaces; when all have run, all are there again.
void draw_positions(Placement& p, const Settings& s, std::size_t programs);

// Makes `p` a new battle's placement from `seed`, as Placement{.seed = seed} is, keeping its room.
void restart_placement(Placement& p, int32_t seed);

}  // namespace brant
