// Converting object records to full instructions with the default modifiers of '88 programs.
#include "common/instruction.h"

#include <utility>

#include "common/objectfile.h"
#include "common/opcodes.h"

namespace brant {

namespace {
// Converts between the three-word records of an object file and the instructions a MARS runs, and
// names opcodes and modifiers for printing. to_instruction checks a record's fields, moves a lone
// target into A where needed and has default_modifier supply the modifier that records lack.
// record_of reverses the operand moves and drops the modifier. Both take the operand layout from
// kOpcodeInfo, so a change to a row there affects both directions.
const char* const kModifierNames[kModifierCount] = {"A", "B", "AB", "BA", "F", "X", "I"};
static_assert(SLT == kInstructionCount, "the MARS opcodes follow the object record's ten");

// The mnemonics after the ten of the object record's table (kOpcodeInfo), from SLT on.
const char* const kMarsOpcodeNames[kMarsOpcodeCount - kInstructionCount] = {"SLT", "MUL", "DIV", "MOD", "SEQ",
                                                                           "SNE", "NOP", "LDP", "STP"};
}  // namespace

const char* mars_opcode_name(int opcode) {
    // The second table starts at SLT, so opcode 10 reads its entry 0 and 18 its entry 8; the
    // caller keeps opcode within 0..18.
    return opcode < kInstructionCount ? opcode_info(opcode).mnemonic : kMarsOpcodeNames[opcode - kInstructionCount];
}

const char* modifier_name(Modifier m) { return kModifierNames[static_cast<int>(m)]; }

std::string instruction_text(const Instruction& in) {
    std::string text = std::string(mars_opcode_name(in.opcode)) + "." + modifier_name(in.modifier) + " ";
    text += kMarsModeChars[in.amode] + std::to_string(in.a) + ", " + kMarsModeChars[in.bmode] + std::to_string(in.b);
    return text;
}

Modifier default_modifier(int opcode, int amode, int bmode) {
    switch (opcode) {
        case MOV:
        case CMP:
        case SEQ:
        case SNE:
            // Immediate A is tested first, so MOV #1, #2 gets AB rather than B.
            if (amode == IMMEDIATE) return Modifier::AB;
            if (bmode == IMMEDIATE) return Modifier::B;
            return Modifier::I;
        case ADD:
        case SUB:
        case MUL:
        case DIV:
        case MOD:
            if (amode == IMMEDIATE) return Modifier::AB;
            if (bmode == IMMEDIATE) return Modifier::B;
            return Modifier::F;
        case SLT:
        case LDP:
        case STP:
            return amode == IMMEDIATE ? Modifier::AB : Modifier::B;
        case JMP:
        case JMZ:
        case JMN:
        case DJN:
        case SPL:
            return Modifier::B;
        default:  // DAT, NOP
            return Modifier::F;
    }
}

RecordFault to_instruction(const Record& r, Instruction& out) {
    // This check comes first because opcode_info below indexes a ten-row table without a bounds
    // check.
    if (r.opcode >= kInstructionCount) return RecordFault::opcode;
    int amode = r.modes >> 4, bmode = r.modes & 15;
    if (amode >= kModeCount) return RecordFault::amode;
    if (bmode >= kModeCount) return RecordFault::bmode;
    Instruction in;
    in.opcode = r.opcode;
    in.amode = static_cast<uint8_t>(amode);
    in.bmode = static_cast<uint8_t>(bmode);
    // The word is reread as signed: 0xFFFF becomes -1.
    in.a = static_cast<int16_t>(r.a);
    in.b = static_cast<int16_t>(r.b);
    const OpcodeInfo& info = opcode_info(in.opcode);
    if (info.target && info.operands == Operands::b_only) {
        // The target moves from B to A; what stood in A (an immediate zero from the assembler)
        // becomes B.
        std::swap(in.amode, in.bmode);
        std::swap(in.a, in.b);
    }
    // Runs after the swap, so that SPL's #0 is already in B. JMZ x, #0 keeps its immediate, as JMZ
    // is not marked as a target instruction.
    if (info.target && in.bmode == IMMEDIATE && in.b == 0) in.bmode = DIRECT;
    in.modifier = default_modifier(in.opcode, in.amode, in.bmode);
    out = in;
    return RecordFault::none;
}

// The opcode must be 0..9, the rows of kOpcodeInfo.
Record record_of(const Instruction& in) {
    int amode = in.amode, bmode = in.bmode;
    int16_t a = in.a, b = in.b;
    const OpcodeInfo& info = opcode_info(in.opcode);
    // Must precede the swap, while B is still the unseen field; afterwards it would turn the
    // target of SPL $0 into #0. SPL $5, $0 ends as A #0, B $5, with modes byte 0x01.
    if (info.target && (bmode == DIRECT || bmode == IMMEDIATE) && b == 0) bmode = IMMEDIATE;
    if (info.target && info.operands == Operands::b_only) {
        std::swap(amode, bmode);
        std::swap(a, b);
    }
    return make_record(in.opcode, amode, bmode, static_cast<uint16_t>(a), static_cast<uint16_t>(b));
}

}  // namespace brant
