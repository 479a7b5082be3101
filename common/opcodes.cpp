// The mnemonic table shared by both programs.
#include "common/opcodes.h"

namespace brant {

namespace {
const char* const kMnemonics[kInstructionCount] = {"DAT", "MOV", "ADD", "SUB", "JMP",
                                                   "JMZ", "JMN", "DJN", "CMP", "SPL"};

// Copies at most three characters of `name` into the slot, by hand: the table is built before
// main, where a call into the C library would be its first use and cost the program's start.
void put(OpcodeTable& t, int slot, const char* name) {
    for (int i = 0; i < 3 && name[i] != '\0'; ++i) t[slot][i] = name[i];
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
