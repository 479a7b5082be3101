// Running a series of rounds: placing the programs, running each round and counting its end.
#include "mars/battle.h"

#include <ctime>

#include "common/opcodes.h"
#include "mars/placement.h"
#include "mars/simulator.h"

namespace brant {

namespace {

// The reference simulator's numbers for the ten opcodes, which the checksum of -f adds up.
constexpr uint32_t kReferenceOpcode[kInstructionCount] = {12, 0, 1, 2, 13, 6, 7, 8, 9, 11};

// Adds each field XORed with a counter that runs on across cells and programs, so the same code in
// another order generally gives another sum; unsigned arithmetic wraps at 32 bits.
uint32_t checksum(const std::vector<Program>& programs) {
    uint32_t sum = 0, shuffle = 0;
    for (const Program& p : programs) {
        for (const Cell& c : p.code) {
            // A code packs the opcode from bit 7 up, the modifier in bits 4 to 6, the A mode in 2
            // to 3 and the B mode in 0 to 1. Opcode 0 with modifier 3 gives 12 * 8 + 3 = 99. An
            // opcode outside the table takes its fields from the raw word instead.
            uint32_t op = c.code >> 7;
            uint32_t opcode = op < kInstructionCount ? kReferenceOpcode[op] * 8 + ((c.code >> 4) & 7) : c.raw & 0xFF;
            uint32_t amode = op < kInstructionCount ? (c.code >> 2) & 3 : (c.raw >> 12) & 15;
            uint32_t bmode = op < kInstructionCount ? c.code & 3 : (c.raw >> 8) & 15;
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
    // The mask clears the sign bit, so next_seed starts from a non-negative value.
    return next_seed(static_cast<int32_t>(base & 0x7FFFFFFF));
}

Tally run_battle(const Options& o, const std::vector<Program>& programs, int32_t seed, Recorder* record) {
    const std::size_t n = programs.size();
    Mars m;
    mars_init(m, o.coresize, o.processes, n);
    // Lives outside the loop because each draw continues from the generator state the last one
    // left.
    Placement place{o.coresize, o.distance, seed, {}};
    Tally t;
    tally_init(t, n);
    for (uint32_t round = 0; round < o.rounds; ++round) {
        draw_positions(place, n);
        clear_core(m);
        for (std::size_t i = 0; i < n; ++i) place_program(m, i, programs[i].code, place.positions[i], programs[i].start);
        // Rounds count from 0 here but from 1 in the options, so a recorded_round of 0 records
        // nothing.
        if (record && round + 1 == o.recorded_round) {
            std::vector<std::size_t> lengths;
            for (const Program& p : programs) lengths.push_back(p.code.size());
            begin_recording(*record, m, place.positions, lengths, round % n, o.cycles);
            record->end = run_round(m, round % n, o.cycles, *record);
            tally_round(t, record->end);
            continue;
        }
        // With three programs, rounds 0, 1, 2, 3 start with programs 0, 1, 2, 0; n must not be
        // zero.
        tally_round(t, run_round(m, round % n, o.cycles));
    }
    return t;
}

}  // namespace brant
