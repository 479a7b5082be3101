// P-space: the cells each program keeps from round to round of one battle under the '94 rules,
// shared between programs of the same PIN, with a private cell 0 that holds the last round's result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace brant {

// The P-space size when none is given: the core size divided by its largest divisor up to 16
// (500 cells for a core of 8,000, 5 for 80).
uint32_t default_pspace_size(uint32_t coresize);

// The P-spaces of one battle. A program's space is `cells[space_of[p] * size ...]`, `size` cells
// of which cell 0 is never used: a program's cell 0 is its own `result[p]`, whatever its PIN.
struct PSpace {
    uint32_t size = 0;              // cells in each space, 1..the core size
    std::vector<uint16_t> cells;    // every space, one after another; values are core addresses
    std::vector<uint32_t> space_of; // per program: its space
    std::vector<uint16_t> result;   // per program: cell 0, the last round's result

    // The cell `index` (any core address, taken modulo the size) of `program`'s P-space, as LDP
    // reads it and STP writes it.
    uint16_t& at(std::size_t program, uint32_t index) {
        const uint32_t k = index % size;
        return k == 0 ? result[program] : cells[static_cast<std::size_t>(space_of[program]) * size + k];
    }
};

// What fills cell 0 before the first round: the core size less one.
constexpr uint16_t first_pspace_result(uint32_t coresize) { return static_cast<uint16_t>(coresize - 1); }

// Readies the P-spaces of a new battle of `pins.size()` programs in a core of `coresize` cells:
// every cell 0, cell 0 of each program the core size less one. Programs share a space when they
// have the same PIN; one without a PIN has a space of its own, except that it shares the space
// of an earlier program whose PIN is 0 (the reference simulator takes a missing PIN as 0 when
// it looks for the programs after a pinned one).
void begin_pspace_battle(PSpace& p, uint32_t size, const std::vector<std::optional<int64_t>>& pins,
                         uint32_t coresize);

// The same for programs without a PIN, each with a space of its own.
void begin_pspace_battle(PSpace& p, uint32_t size, std::size_t programs, uint32_t coresize);

// Writes a round's result into each program's cell 0: the programs alive at its end for a
// survivor, 0 for a program that died. `died_among[p]` is 0 for a survivor (RoundEnd).
void end_pspace_round(PSpace& p, const std::vector<uint32_t>& died_among, uint32_t alive);

}  // namespace brant
