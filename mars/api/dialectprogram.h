// A program of the hills' dialect (dialect/program.h) as a program ready for battle.
#pragma once

#include "dialect/program.h"
#include "mars/battle/loader.h"

namespace brant {

// The battle's program of an assembled one: its instructions (no records), its start and its PIN.
LoadedProgram loaded_program(const dialect::Program& p);

}  // namespace brant
