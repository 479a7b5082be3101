// The mnemonic table shared by both programs.
#include "common/opcodes.h"

namespace brant {

namespace {

// Each mnemonic beside the index it names, so that the order cannot drift from the enum.
struct Mnemonic {
    Opcode index;
    const char* text;
};
constexpr Mnemonic kMnemonics[] = {
    {DAT, "DAT"}, {MOV, "MOV"}, {ADD, "ADD"}, {SUB, "SUB"}, {JMP, "JMP"},
    {JMZ, "JMZ"}, {JMN, "JMN"}, {DJN, "DJN"}, {CMP, "CMP"}, {SPL, "SPL"},
};
constexpr bool in_index_order() {
    int i = 0;
    for (const Mnemonic& m : kMnemonics)
        if (m.index != i++) return false;
    return i == kInstructionCount;
}
static_assert(in_index_order(), "the mnemonics must follow the order of enum Opcode");

// Copies at most three characters of `name` into the slot, by hand: the table is built before
// main, where a call into the C library would be its first use and cost the program's start.
void put(OpcodeTable& t, int slot, const char* name) {
    for (int i = 0; i < 3 && name[i] != '\0'; ++i) t[slot][i] = name[i];
}

}  // namespace

OpcodeTable make_opcode_table(const char* slot10, const char* slot11) {
    OpcodeTable t{};
    for (const Mnemonic& m : kMnemonics) put(t, m.index, m.text);
    put(t, kInstructionCount, slot10);
    put(t, kInstructionCount + 1, slot11);
    return t;
}

}  // namespace brant
