// A battle: rounds of the loaded programs at drawn positions, counted into a tally.
#pragma once

#include <cstdint>
#include <vector>

#include "mars/loader.h"
#include "mars/options.h"
#include "mars/recorder.h"
#include "mars/results.h"

namespace brant {

// The generator's first state for the options: from -F (the position less the distance), -g,
// -f (a checksum of the programs' code) or else the clock.
int32_t first_seed(const Options& o, const std::vector<Program>& programs);

// Runs `o.rounds` rounds and returns their tally. The first program stands at 0 and moves first
// in the first round; each round the next program moves first. With `record`, round
// `o.recorded_round` is recorded into it.
Tally run_battle(const Options& o, const std::vector<Program>& programs, int32_t seed, Recorder* record = nullptr);

}  // namespace brant
