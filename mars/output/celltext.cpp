// Formatting core cells as load-file lines.
#include "mars/output/celltext.h"

#include <cstdio>

#include "common/opcodes.h"

namespace brant {

std::string instruction_name(unsigned opcode_modifier, bool modifiers) {
    // Built on the first call and kept for later ones.
    static const OpcodeTable kOpcode = make_opcode_table("", "");
    unsigned op = opcode_modifier >> 3, mod = opcode_modifier & 7;
    // Checked before the table is indexed, as the bits can hold values past the last opcode or
    // modifier. An argument of 10 splits into opcode 1 and modifier 2.
    if (op >= kInstructionCount || mod >= kModifierCount) return "???";
    if (!modifiers) return kOpcode[op].data();
    return std::string(kOpcode[op].data()) + "." + modifier_name(static_cast<Modifier>(mod));
}

std::string cell_text(const Cell& c, bool modifiers) {
    char text[48];
    // Tested first so that a cell without an instruction shows its raw word rather than modes
    // decoded from its code.
    if (code_opcode(c.code) >= kInstructionCount) {
        std::snprintf(text, sizeof text, "??? %04X %04X %04X", c.raw, c.a, c.b);
        return text;
    }
    std::snprintf(text, sizeof text, "%s %c%u, %c%u", instruction_name(code_opmod(c.code), modifiers).c_str(),
                  kModeChars[code_amode(c.code)], c.a, kModeChars[code_bmode(c.code)], c.b);
    return text;
}

}  // namespace brant
