// Running a series of rounds: placing the programs, running each round and counting its end.
#include "mars/battle.h"

#include <ctime>

#include "common/opcodes.h"
#include "mars/placement.h"
#include "mars/rules86.h"
#include "mars/simulator.h"

namespace brant {

namespace {

// The reference simulator's numbers for the ten opcodes, which the checksum of -f adds up.
constexpr uint32_t kReferenceOpcode[kInstructionCount] = {12, 0, 1, 2, 13, 6, 7, 8, 9, 11};

uint32_t checksum(const std::vector<Program>& programs) {
    uint32_t sum = 0, shuffle = 0;
    for (const Program& p : programs) {
        for (const Cell& c : p.code) {
            const int op = code_opcode(c.code);
            const bool legal = op < kInstructionCount;
            uint32_t opcode = legal ? kReferenceOpcode[op] * 8 + code_modifier(c.code) : raw_opcode(c.raw);
            uint32_t amode = legal ? code_amode(c.code) : raw_amode(c.raw);
            uint32_t bmode = legal ? code_bmode(c.code) : raw_bmode(c.raw);
            sum += opcode ^ shuffle++;
            sum += amode ^ shuffle++;
            sum += bmode ^ shuffle++;
            sum += c.a ^ shuffle++;
            sum += c.b ^ shuffle++;
        }
    }
    return sum;
}

}  // namespace

int32_t first_seed(const Options& o, const std::vector<Program>& programs) {
    if (o.fixed_position) return static_cast<int32_t>(*o.fixed_position - o.distance);
    if (o.seed) return *o.seed;
    uint32_t base = o.fixed_series ? checksum(programs) : static_cast<uint32_t>(std::time(nullptr));
    return next_seed(static_cast<int32_t>(base & 0x7FFFFFFF));
}

Tally run_battle(const Options& o, const std::vector<Program>& programs, int32_t seed) {
    const std::size_t n = programs.size();
    Mars m;
    mars_init(m, o.coresize, o.processes, n);
    Placement place{o.coresize, o.distance, seed, {}};
    Tally t;
    tally_init(t, n);
    // The rules choose, once, what fills the core, which cells the programs load and which loop runs.
    const bool r86 = o.rules == Rules::r86;
    const Cell blank = r86 ? kEmptyCell86 : kEmptyCell;
    std::vector<Cell> Program::*const code = r86 ? &Program::code86 : &Program::code;
    using RoundLoop = RoundEnd (*)(Mars&, std::size_t, uint64_t);
    const RoundLoop round_of = r86 ? static_cast<RoundLoop>(run_round86) : run_round;
    for (uint32_t round = 0; round < o.rounds; ++round) {
        draw_positions(place, n);
        clear_core(m, blank);
        for (std::size_t i = 0; i < n; ++i) place_program(m, i, programs[i].*code, place.positions[i], programs[i].start);
        tally_round(t, round_of(m, round % n, o.cycles));
    }
    return t;
}

}  // namespace brant
