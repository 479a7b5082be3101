// The two printed forms of a program of the hills' dialect: its listing, as the reference MARS
// prints it with `-r 0`, and its load file, as it prints it with `-A`.
#pragma once

#include <string>

#include "dialect/program.h"
#include "dialect/settings.h"

namespace brant::dialect {

// `Program "NAME" (length N) by "AUTHOR"`, a blank line, `ORG START` (not under '88), one line
// an instruction with START before the first to run, `END START` under '88, and a blank line.
// Several programs' listings follow one another.
std::string listing(const Program& program, const Settings& settings);

// `ORG n`, one line an instruction, `END START` under '88, PIN when given, and `END`.
std::string load_text(const Program& program, const Settings& settings);

}  // namespace brant::dialect
