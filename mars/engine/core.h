// The core of a battle: its cells, and how a full instruction is held in a cell.
#pragma once

#include <cstdint>
#include <vector>

#include "common/instruction.h"
#include "common/opcodes.h"

namespace brant {

// Limits of the core size: a cell holds its values in 16 bits, reduced modulo the size.
constexpr uint32_t kMinCoreSize = 2;
constexpr uint32_t kMaxCoreSize = 65535;

// Opcode number of a cell that holds a record no instruction stands for; running it ends the task.
constexpr int kIllegalOpcode = kUnknownOpcode;

// A signed field value as a location in a core of `coresize` cells: 0..coresize-1.
constexpr uint32_t core_value(int16_t v, uint32_t coresize) {
    int32_t m = static_cast<int32_t>(v) % static_cast<int32_t>(coresize);
    return static_cast<uint32_t>(m < 0 ? m + static_cast<int32_t>(coresize) : m);
}

// A cell's instruction as one number, so that the simulator can choose the code that runs it
// with one look-up: the B mode in bits 0..1, the A mode in bits 2..3, the modifier in bits 4..6
// and the opcode from bit 7 on. Bits 4 and up, opcode * 8 + modifier, pick the code that runs.
constexpr uint16_t cell_code(int opcode, int modifier, int amode, int bmode) {
    return static_cast<uint16_t>((opcode << 7) | (modifier << 4) | (amode << 2) | bmode);
}
constexpr int code_opcode(uint16_t code) { return code >> 7; }
constexpr int code_modifier(uint16_t code) { return (code >> 4) & 7; }
constexpr int code_amode(uint16_t code) { return (code >> 2) & 3; }
constexpr int code_bmode(uint16_t code) { return code & 3; }
constexpr unsigned code_opmod(uint16_t code) { return code >> 4; }
// The first code that no instruction has: a cell of this code or above ends the task that runs it.
constexpr uint32_t kIllegalCode = cell_code(kIllegalOpcode, 0, 0, 0);
// How many cell codes there are, the illegal one included: the size of a table indexed by code.
constexpr int kCellCodes = (kIllegalOpcode + 1) << 7;

// One cell. `raw` is 0 for an instruction; a record that stands for none keeps its opcode byte
// (bits 0..7) and modes byte (bits 8..15) there, so that cells copied from it still compare
// equal to it and to no other.
struct Cell {
    uint16_t a = 0, b = 0;  // values, 0..coresize-1
    uint16_t code = 0;      // cell_code of the instruction
    uint16_t raw = 0;

    friend bool operator==(const Cell&, const Cell&) = default;
};

// The record kept in `raw`, and its fields.
constexpr uint16_t cell_raw(const Record& r) { return static_cast<uint16_t>(r.opcode | (r.modes << 8)); }
constexpr int raw_opcode(uint16_t raw) { return raw & 0xFF; }
constexpr int raw_amode(uint16_t raw) { return (raw >> 12) & 15; }
constexpr int raw_bmode(uint16_t raw) { return (raw >> 8) & 15; }

// The cell that fills the core before programs are loaded: DAT.F $0, $0.
constexpr Cell kEmptyCell{0, 0, cell_code(0, static_cast<int>(Modifier::F), 1, 1), 0};

// A full instruction as a cell of a core of `coresize` cells.
Cell to_cell(const Instruction& in, uint32_t coresize);

// The cell for an object record: its instruction, or a cell that ends the task when it runs.
Cell record_cell(const Record& r, uint32_t coresize);

}  // namespace brant
