// A core cell as a load-file line, the one text that the trace and the replay page show.
#pragma once

#include <cstdint>
#include <string>

#include "mars/engine/core.h"

namespace brant {

// How a core's cells code their instructions: as the '88 and '86 rules do (mars/engine/core.h),
// or as the '94 rules do (mars/engine/rules94.h), with nineteen opcodes and eight modes.
enum class CellLayout { rules88, rules94 };

// The mnemonic of a cell's instruction with its modifier, "MOV.I", from the opcode and modifier
// bits of its code (code >> 4); without `modifiers` (the '86 rules, which have none) the opcode
// alone, "MOV"; "???" for a cell that holds no instruction.
std::string instruction_name(unsigned opcode_modifier, bool modifiers = true);

// The cell as the core holds it, values from 0 to the core size less 1: "JMP.B $7999, $0". A
// cell that holds no instruction shows "???" and its three words in hex: the record's opcode and
// modes word, then the A and B values as held, "??? 110A 0000 0001".
std::string cell_text(const Cell& c, bool modifiers = true, CellLayout layout = CellLayout::rules88);

// The mnemonic of a '94 cell's instruction from the opcode and modifier bits of its code (code >> 6):
// "SNE.X"; "???" for a cell that holds no instruction.
std::string instruction_name94(unsigned opcode_modifier);

// The same for a cell of the '94 rules: "MOV.I }7999, *2".
std::string cell_text94(const Cell& c);

}  // namespace brant
