// Error reports: the message table, the report line and the count.
#pragma once

#include "assembler/state.h"

namespace brant {

extern const char* const errormsg[13];

// Prints error `n` for the current line, counts it and cancels the line's opcode.
void report(Assembler& a, int n);

}  // namespace brant
