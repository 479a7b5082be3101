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

// The character that writes each mode, indexed by mode number.
constexpr char kModeChars[kModeCount + 1] = "#$@<";

// The mode that character `c` writes, or -1 when it writes none.
constexpr int mode_of_char(unsigned char c) {
    for (int m = 0; m < kModeCount; ++m)
        if (static_cast<unsigned char>(kModeChars[m]) == c) return m;
    return -1;
}

// Which fields of its record an instruction's operands fill.
enum class Operands : unsigned char {
    a_and_b,  // two operands: A and B; both fields are shown
    a_only,   // one operand, in A; B is not shown, and a second operand is encoded unseen (JMP)
    b_only,   // one operand, moved to B, and A holds #0 and is not shown; a second operand is
              // dropped (DAT, SPL)
};

// What an instruction takes: the assembler, the listing, the disassembler and the conversion to
// a full instruction all read it here.
struct OpcodeInfo {
    Opcode opcode;
    const char* mnemonic;
    Operands operands;
    bool target;  // its one operand is where a task goes on: a MARS holds it in A, with $0 in B
    bool immediate_a_refused, immediate_b_refused;  // an immediate operand there is error 9
};

// One row per instruction, in the order of enum Opcode (checked at compile time in opcodes.cpp).
inline constexpr OpcodeInfo kOpcodeInfo[kInstructionCount] = {
    // opcode  mnemonic  operands              target immediate A refused, B refused
    {DAT, "DAT", Operands::b_only, false, false, false},
    {MOV, "MOV", Operands::a_and_b, false, false, true},
    {ADD, "ADD", Operands::a_and_b, false, false, true},
    {SUB, "SUB", Operands::a_and_b, false, false, true},
    {JMP, "JMP", Operands::a_only, true, true, false},
    {JMZ, "JMZ", Operands::a_and_b, false, true, false},
    {JMN, "JMN", Operands::a_and_b, false, true, false},
    {DJN, "DJN", Operands::a_and_b, false, true, false},
    {CMP, "CMP", Operands::a_and_b, false, false, false},
    {SPL, "SPL", Operands::b_only, true, false, false},
};

// The row of instruction `opcode` (0..9).
constexpr const OpcodeInfo& opcode_info(int opcode) { return kOpcodeInfo[opcode]; }

// Operands an instruction needs: fewer is error 8.
constexpr unsigned operands_needed(int opcode) {
    return opcode_info(opcode).operands == Operands::a_and_b ? 2 : 1;
}

// Whether the listing and the disassembler show a field of `opcode`. An opcode byte that names
// no instruction (above 9) shows both.
constexpr bool shows_a(int opcode) {
    return opcode >= kInstructionCount || opcode_info(opcode).operands != Operands::b_only;
}
constexpr bool shows_b(int opcode) {
    return opcode >= kInstructionCount || opcode_info(opcode).operands != Operands::a_only;
}

// A mnemonic table of 16 slots of three letters and a terminator, indexed by opcode index.
using OpcodeTable = std::array<std::array<char, 4>, 16>;

// The ten instruction mnemonics in slots 0..9, then the given entries in slots 10 and 11,
// the rest empty. Each program names its own slots past the instructions.
OpcodeTable make_opcode_table(const char* slot10, const char* slot11);

}  // namespace brant
