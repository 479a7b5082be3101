// Words of a source line and the assembler's table of mnemonics and directives.
#include "assembler/tokenizer.h"

#include "common/opcodes.h"

namespace brant {

namespace {
const OpcodeTable kOpcode = make_opcode_table("END", "EQU");

bool is_separator(unsigned char c) { return c == ' ' || c == '\t' || c == ','; }
}  // namespace

int getword(Assembler& a, const char* srce, char* dest) {
    int skipped = 0;
    while (is_separator(static_cast<unsigned char>(srce[skipped]))) ++skipped;
    a.flag += skipped;
    const char* p = srce + skipped;
    int copied = 0;
    while (p[copied] != '\0' && !is_blank(static_cast<unsigned char>(p[copied])) && p[copied] != ',') {
        if (copied < kWordSize - 1) dest[copied] = p[copied];
        ++copied;
    }
    dest[copied < kWordSize - 1 ? copied : kWordSize - 1] = '\0';
    return copied == 0 ? 0 : skipped + copied;
}

int recognize(const char* word) {
    for (int i = 0; i < 12; ++i) {
        if (same_ignoring_case(word, kOpcode[i].data())) return i;
    }
    return kNone;
}

}  // namespace brant
