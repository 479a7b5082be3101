// Words of a source line and the assembler's table of mnemonics and directives.
#include "assembler/tokenizer.h"

#include <cstring>
#include <string>

#include "common/opcodes.h"

namespace brant {

namespace {

static_assert(END == kInstructionCount && EQU == kInstructionCount + 1 && NO_OPCODE == EQU + 1,
              "the directives take the two slots after the instructions");
const OpcodeTable kOpcode = make_opcode_table("END", "EQU");

// Line feed and carriage return are not skipped here, yet is_blank ends a word at them, so getword
// finds no word at a line's end.
bool is_separator(unsigned char c) { return c == ' ' || c == '\t' || c == ','; }

}  // namespace

int getword(int& flag, const char* srce, char* dest) {
    int skipped = 0;
    while (is_separator(static_cast<unsigned char>(srce[skipped]))) ++skipped;
    flag += skipped;
    const char* p = srce + skipped;
    int copied = 0;
    while (p[copied] != '\0' && !is_blank(static_cast<unsigned char>(p[copied])) && p[copied] != ',') {
        // The count runs on past the buffer's room so that the result covers the whole word: two
        // blanks and 70 letters store 63 characters but return 72.
        if (copied < kWordSize - 1) dest[copied] = p[copied];
        ++copied;
    }
    dest[copied < kWordSize - 1 ? copied : kWordSize - 1] = '\0';
    return copied == 0 ? 0 : skipped + copied;
}

int recognize(const char* word) {
    for (int i = DAT; i <= EQU; ++i) {
        if (same_ignoring_case(word, kOpcode[i].data())) return i;
    }
    return NO_OPCODE;
}

int mnemonic_with_modifier(const char* word) {
    static constexpr const char* kModifiers[] = {"A", "B", "AB", "BA", "F", "X", "I"};
    // The first point splits the word: "add.ab" leaves "ab", which matches, while "mov.a.b" leaves
    // "a.b", which does not.
    const char* point = std::strchr(word, '.');
    if (point == nullptr) return NO_OPCODE;
    bool modifier = false;
    for (const char* m : kModifiers) modifier = modifier || same_ignoring_case(point + 1, m);
    if (!modifier) return NO_OPCODE;
    const std::string mnemonic(word, point);
    int i = recognize(mnemonic.c_str());
    // recognize also finds END and EQU, which take no modifier here: "end.a" gives NO_OPCODE.
    return is_instruction(i) ? i : NO_OPCODE;
}

}  // namespace brant
