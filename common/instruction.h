// An object record as the full instruction a MARS runs: opcode, modifier, two modes, two values.
#pragma once

#include <cstdint>

namespace brant {

// Modifiers of the instructions a MARS runs, in the order load files number them.
enum class Modifier : uint8_t { A, B, AB, BA, F, X, I };
constexpr int kModifierCount = 7;

// The modifier's name as a load file writes it after the point: "A", "B", "AB", ..., "I".
const char* modifier_name(Modifier m);

// One record as it stands in the object file, before any clamping.
struct Record {
    uint8_t opcode = 0;  // the opcode byte
    uint8_t modes = 0;   // A mode in the high four bits, B mode in the low four
    uint16_t a = 0;      // A value word
    uint16_t b = 0;      // B value word
};

// Bytes of one record in the object file: opcode, modes, A value and B value low byte first.
constexpr int kRecordBytes = 6;

// The record stored in the `kRecordBytes` bytes at `p`.
Record record_from_bytes(const unsigned char* p);

// One instruction as a MARS holds it. The values are the signed words of the record; a core
// reduces them with `core_value`.
struct Instruction {
    uint8_t opcode = 0;  // 0..9, numbered as in the object file (DAT..SPL)
    Modifier modifier = Modifier::F;
    uint8_t amode = 0, bmode = 0;  // 0..3: # $ @ <
    int16_t a = 0, b = 0;

    friend bool operator==(const Instruction&, const Instruction&) = default;
};

// Why a record cannot be run: nothing wrong, or the field that is out of range.
enum class RecordFault { none, opcode, amode, bmode };

// The default modifier of an '88 instruction, chosen from its opcode and its two modes.
Modifier default_modifier(int opcode, int amode, int bmode);

// Converts one record. SPL keeps its operand in the B field of a record and JMP has an
// immediate zero there; a MARS holds both with the target in A and a direct zero in B, so
// `SPL x` becomes SPL $x, $0 and `JMP x` becomes JMP $x, $0. Returns the fault and leaves
// `out` untouched when the opcode is above 9 or a mode above 3.
RecordFault to_instruction(const Record& r, Instruction& out);

// A signed field value as a location in a core of `coresize` cells: 0..coresize-1.
constexpr uint32_t core_value(int16_t v, uint32_t coresize) {
    int32_t m = static_cast<int32_t>(v) % static_cast<int32_t>(coresize);
    return static_cast<uint32_t>(m < 0 ? m + static_cast<int32_t>(coresize) : m);
}

}  // namespace brant
