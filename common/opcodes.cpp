// The mnemonic table shared by the programs, and the compile-time checks of the opcode table.
#include "common/opcodes.h"

namespace brant {

namespace {

constexpr bool in_index_order() {
    int i = 0;
    for (const OpcodeInfo& info : kOpcodeInfo)
        if (info.opcode != i++) return false;
    return i == kInstructionCount;
}
static_assert(in_index_order(), "the opcode table must follow the order of enum Opcode");

static_assert(kModeChars[IMMEDIATE] == '#' && kModeChars[DIRECT] == '$' && kModeChars[INDIRECT] == '@' &&
                  kModeChars[PREDECREMENT] == '<',
              "the mode characters must follow the order of enum Mode");

// Copies at most three characters of `name` into the slot, by hand: the table is built before
// main, where a call into the C library would be its first use and cost the program's start.
void put(OpcodeTable& t, int slot, const char* name) {
    for (int i = 0; i < 3 && name[i] != '\0'; ++i) t[slot][i] = name[i];
}

}  // namespace

OpcodeTable make_opcode_table(const char* slot10, const char* slot11) {
    OpcodeTable t{};
    for (const OpcodeInfo& info : kOpcodeInfo) put(t, info.opcode, info.mnemonic);
    put(t, kInstructionCount, slot10);
    put(t, kInstructionCount + 1, slot11);
    return t;
}

}  // namespace brant
