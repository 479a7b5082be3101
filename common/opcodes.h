// Numbering of the Redcode instructions and addressing modes, and the mnemonic table.
#pragma once

#include <array>

namespace brant {

// Opcode numbers as they stand in an object record.
enum Opcode : int { DAT = 0, MOV, ADD, SUB, JMP, JMZ, JMN, DJN, CMP, SPL };
constexpr int kInstructionCount = 10;

// Addressing mode numbers as they stand in an object record.
enum Mode : int { IMMEDIATE = 0, DIRECT = 1, INDIRECT = 2, PREDECREMENT = 3 };
constexpr int kModeCount = 4;

// A mnemonic table of 16 slots of three letters and a terminator, indexed by opcode number.
using OpcodeTable = std::array<std::array<char, 4>, 16>;

// The ten instruction mnemonics in slots 0..9, then the given entries in slots 10 and 11,
// the rest empty. Each program names its own slots past the instructions.
OpcodeTable make_opcode_table(const char* slot10, const char* slot11);

}  // namespace brant
