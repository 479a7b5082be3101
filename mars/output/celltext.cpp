// Formatting core cells as load-file lines.
#include "mars/output/celltext.h"

#include <cstdio>

#include "common/opcodes.h"
#include "mars/engine/rules94.h"

namespace brant {

std::string instruction_name(unsigned opcode_modifier, bool modifiers) {
    static const OpcodeTable kOpcode = make_opcode_table("", "");
    // The low three bits are the modifier and the rest the opcode, so 10 splits into opcode 1 and
    // modifier 2. Both are checked before a name is looked up.
    unsigned op = opcode_modifier >> 3, mod = opcode_modifier & 7;
    if (op >= kInstructionCount || mod >= kModifierCount) return "???";
    if (!modifiers) return kOpcode[op].data();
    return std::string(kOpcode[op].data()) + "." + modifier_name(static_cast<Modifier>(mod));
}

namespace {

// A cell that holds no instruction: "???" and its three words in hex.
std::string no_instruction_text(const Cell& c) {
    char text[48];
    std::snprintf(text, sizeof text, "??? %04X %04X %04X", c.raw, c.a, c.b);
    return text;
}

}  // namespace

std::string instruction_name94(unsigned opcode_modifier) {
    const unsigned op = opcode_modifier >> 3, mod = opcode_modifier & 7;
    if (op >= static_cast<unsigned>(kMarsOpcodeCount) || mod >= kModifierCount) return "???";
    return std::string(mars_opcode_name(static_cast<int>(op))) + "." + modifier_name(static_cast<Modifier>(mod));
}

std::string cell_text94(const Cell& c) {
    Instruction in;
    // `in` is read only once the cell has been accepted as an instruction. It supplies the modes,
    // while the mnemonic comes from the code's bits and the operands from the cell.
    if (!cell_instruction94(c, in)) return no_instruction_text(c);
    char text[48];
    std::snprintf(text, sizeof text, "%s %c%u, %c%u", instruction_name94(code94_opmod(c.code)).c_str(),
                  kMarsModeChars[in.amode], c.a, kMarsModeChars[in.bmode], c.b);
    return text;
}

std::string cell_text(const Cell& c, bool modifiers, CellLayout layout) {
    // Branches off before any '88 accessor reads the code, since '94 opcode and modifier bits
    // start at bit 6, not bit 4; `modifiers` has no effect there.
    if (layout == CellLayout::rules94) return cell_text94(c);
    char text[48];
    if (code_opcode(c.code) >= kInstructionCount) return no_instruction_text(c);
    // The temporary string behind c_str() lives until the full call ends, so snprintf can still
    // read it.
    std::snprintf(text, sizeof text, "%s %c%u, %c%u", instruction_name(code_opmod(c.code), modifiers).c_str(),
                  kModeChars[code_amode(c.code)], c.a, kModeChars[code_bmode(c.code)], c.b);
    return text;
}

}  // namespace brant
