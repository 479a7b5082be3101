// An object record as the full instruction a MARS runs: opcode, modifier, two modes, two values.
#pragma once

#include <cstdint>
#include <string>

#include "objectfile.h"  // relative, so that the library's installed copy finds its own

namespace brant {

// Modifiers of the instructions a MARS runs, in the order load files number them.
enum class Modifier : uint8_t { A, B, AB, BA, F, X, I };
constexpr int kModifierCount = 7;

// The modifier's name as a load file writes it after the point: "A", "B", "AB", ..., "I".
const char* modifier_name(Modifier m);

// Opcodes a MARS runs beyond the ten of an object record (DAT..SPL, 0..9 in enum Opcode of
// common/opcodes.h), numbered after them. CMP and SEQ run alike and keep their own names.
enum MarsOpcode : uint8_t { SLT = 10, MUL, DIV, MOD, SEQ, SNE, NOP, LDP, STP };
constexpr int kMarsOpcodeCount = STP + 1;

// Addressing modes beyond the four of an object record (# $ @ <, 0..3 in enum Mode), numbered
// after them: * { } > (indirect, predecrement and postincrement through A; postincrement through B).
enum MarsMode : uint8_t { A_INDIRECT = 4, A_PREDECREMENT, A_POSTINCREMENT, B_POSTINCREMENT };
constexpr int kMarsModeCount = B_POSTINCREMENT + 1;

// The mnemonic of a MARS opcode (0..18), in capitals, and the character of each mode, indexed by
// mode number.
const char* mars_opcode_name(int opcode);
constexpr char kMarsModeChars[kMarsModeCount + 1] = "#$@<*{}>";

// One instruction as a MARS holds it. The values are the signed words of the record; a core
// reduces them to its size.
struct Instruction {
    uint8_t opcode = 0;  // 0..18: DAT..SPL numbered as in the object file, then MarsOpcode
    Modifier modifier = Modifier::F;
    uint8_t amode = 0, bmode = 0;  // 0..7: # $ @ < (an object record's), then * { } > (MarsMode)
    int16_t a = 0, b = 0;

    friend bool operator==(const Instruction&, const Instruction&) = default;
};

// An instruction as a load file writes it, without the blanks that align it: "MOV.I $0, $1".
std::string instruction_text(const Instruction& in);

// Why a record cannot be run: nothing wrong, or the field that is out of range.
enum class RecordFault { none, opcode, amode, bmode };

// The modifier of an instruction written without one, chosen from its opcode (0..18) and its two
// modes as ICWS'94 chooses it; for the '88 opcodes, the modifier that gives their '88 meaning.
Modifier default_modifier(int opcode, int amode, int bmode);

// Converts one record. SPL keeps its operand in the B field of a record and JMP has an
// immediate zero there; a MARS holds both with the target in A and a direct zero in B, so
// `SPL x` becomes SPL $x, $0 and `JMP x` becomes JMP $x, $0. Returns the fault and leaves
// `out` untouched when the opcode is above 9 or a mode above 3.
RecordFault to_instruction(const Record& r, Instruction& out);

// The record that to_instruction turns into `in` (its modifier aside): SPL's target goes back to
// B, and the unseen field of JMP and SPL, which to_instruction shows as $0, goes back to the #0
// that the assembler writes for it. A record whose unseen field was $0 (JMP x, 0) gives the same
// instruction, and comes back as #0.
Record record_of(const Instruction& in);

}  // namespace brant
