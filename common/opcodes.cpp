// The mnemonic table shared by both programs.
#include "common/opcodes.h"

#include <cstring>

namespace brant {

namespace {
const char* const kMnemonics[kInstructionCount] = {"DAT", "MOV", "ADD", "SUB", "JMP",
                                                   "JMZ", "JMN", "DJN", "CMP", "SPL"};

void put(OpcodeTable& t, int slot, const char* name) {
    std::strncpy(t[slot].data(), name, 3);
    t[slot][3] = '\0';
}
}  // namespace

OpcodeTable make_opcode_table(const char* slot10, const char* slot11) {
    OpcodeTable t{};
    for (int i = 0; i < kInstructionCount; ++i) put(t, i, kMnemonics[i]);
    put(t, 10, slot10);
    put(t, 11, slot11);
    return t;
}

}  // namespace brant
