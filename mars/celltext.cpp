// Formatting core cells as load-file lines.
#include "mars/celltext.h"

#include <cstdio>

#include "common/opcodes.h"

namespace brant {

// Turns a cell's packed code back into text: cell_text takes off the two modes, which index these
// characters, and instruction_name splits the rest into opcode and modifier.
const char kModeChars[] = "#$@<";

std::string instruction_name(unsigned opcode_modifier) {
    static const OpcodeTable kOpcode = make_opcode_table("", "");
    // Undoes opcode * 8 + modifier: 10 gives opcode 1 and modifier 2.
    unsigned op = opcode_modifier >> 3, mod = opcode_modifier & 7;
    if (op >= kInstructionCount || mod >= kModifierCount) return "???";
    return std::string(kOpcode[op].data()) + "." + modifier_name(static_cast<Modifier>(mod));
}

std::string cell_text(const Cell& c) {
    char text[48];
    // Such a cell has no modes in its code; raw holds the modes byte above the opcode byte.
    if ((c.code >> 7) >= kInstructionCount) {
        std::snprintf(text, sizeof text, "??? %04X %04X %04X", c.raw, c.a, c.b);
        return text;
    }
    std::snprintf(text, sizeof text, "%s %c%u, %c%u", instruction_name(c.code >> 4).c_str(), kModeChars[(c.code >> 2) & 3],
                  c.a, kModeChars[c.code & 3], c.b);
    return text;
}

}  // namespace brant
