// The third phase of the hills' dialect: each expanded line parsed into an instruction (its
// opcode, modifier, modes and the text of its two operands), the default modifier chosen, the
// '88 subset checked, and the operands evaluated; ORG, END and PIN taken.
#pragma once

#include "dialect/expand.h"
#include "dialect/program.h"

namespace brant::dialect {

// Encodes x.out into `program` (its instructions, traced marks, start and PIN). Values are
// evaluated only while no error has been told, as the reference MARS does.
void encode(const Expansion& x, Context& ctx, Program& program);

}  // namespace brant::dialect
