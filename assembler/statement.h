// Statement assembly: one source line's labels, opcode, operands, listing line and code.
#pragma once

#include "assembler/state.h"

namespace brant {

// Assembles the text in a.line for pass a.pass (0 or 1).
void assemble_line(Assembler& a);

// Moves the source to its end, so that the pass ends after the current line.
void skip_to_end(Assembler& a);

}  // namespace brant
