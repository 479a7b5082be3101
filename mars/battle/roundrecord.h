// What happened in each round of a battle, one record per round, and the line BRANTM's --rounds
// writes for it. The record is the library's too: this header stands alone (the library installs it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Relative, so that the library's installed copy finds the one installed beside it.
#include "../engine/programmeasures.h"

namespace brant {

struct RoundEnd;  // mars/engine/simulator.h

// One round. Programs are numbered from 0 in the order given.
struct RoundRecord {
    uint32_t round = 0;                    // from 1
    std::vector<uint32_t> positions;       // where each program was loaded
    uint32_t first = 0;                    // the program that moved first
    std::vector<uint32_t> survivors;       // the programs alive at the end, in order
    uint64_t cycle = 0;                    // the cycle the round ended in, from 1
    std::vector<ProgramMeasures> measures; // one per program, when measured; else empty
};

// The record of round `round` (from 1), loaded at `positions`, with `first` moving first, that
// ended as `end`.
RoundRecord make_round_record(uint32_t round, const std::vector<uint32_t>& positions, uint32_t first,
                              const RoundEnd& end);

// The record as one line, with its newline. Fields are separated by one blank, each a name, '='
// and a value; a list's values are separated by commas, and an empty list is written as nothing:
//   round=3 first=0 cycle=4121 positions=0,1376 survivors=0
// With measures, four lists follow, one value per program:
//   cycles_alive=4121,4121 peak_tasks=1,1 spawned=0,0 cells_written=1375,4120
std::string round_line(const RoundRecord& r);

}  // namespace brant
