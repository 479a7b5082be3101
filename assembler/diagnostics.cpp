// The thirteen error messages and the one way of reporting them.
#include "assembler/diagnostics.h"

namespace brant {

const char* const errormsg[13] = {
    "Line too long",
    "Invalid opcode",
    "Invalid expression or label not found",
    "Invalid addressing mode",
    "Double definition of label",
    "Start indicator misspelled or missing",
    "Out of stack space",
    "Too many errors",
    "Too few operands",
    "Immediate addressing not allowed here",
    "Garbled line or too many operands",
    "Equate directive has no label",
    "Heaven sends you no promises",
};

void report(Assembler& a, int n) {
    std::fprintf(a.console, "Error %d in %s line %ld : %s\n", n, a.ipfile.c_str(), a.curline, errormsg[n]);
    ++a.errors;
    a.opc = kNone;
}

}  // namespace brant
