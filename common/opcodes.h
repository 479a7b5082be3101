// Numbering of the Redcode instructions and addressing modes, and the mnemonic table.
#pragma once

#include <array>

namespace brant {

// Opcode indexes. 0..9 are the instructions, numbered as object records hold them; the slots
// after them belong to one program each. The mnemonic tables in opcodes.cpp are checked
// against this order at compile time.
enum Opcode : int {
    DAT, MOV, ADD, SUB, JMP, JMZ, JMN, DJN, CMP, SPL,
    END,        // the assembler's END directive
    EQU,        // the assembler's EQU directive
    NO_OPCODE,  // the assembler's answer for a word that names no instruction or directive
};
constexpr int kInstructionCount = SPL + 1;
// The disassembler shows every opcode byte above 9 in this slot, as "???".
constexpr int kUnknownOpcode = kInstructionCount;

inline bool is_instruction(int opcode) { return opcode >= DAT && opcode <= SPL; }

// Addressing mode numbers as they stand in an object record.
enum Mode : int { IMMEDIATE = 0, DIRECT = 1, INDIRECT = 2, PREDECREMENT = 3 };
constexpr int kModeCount = PREDECREMENT + 1;

// A mnemonic table of 16 slots of three letters and a terminator, indexed by opcode index.
using OpcodeTable = std::array<std::array<char, 4>, 16>;

// The ten instruction mnemonics in slots 0..9, then the given entries in slots 10 and 11,
// the rest empty. Each program names its own slots past the instructions.
OpcodeTable make_opcode_table(const char* slot10, const char* slot11);

}  // namespace brant
