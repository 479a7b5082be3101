// A program of the hills' dialect (dialect/program.h) as a program ready for battle.
#pragma once

#include "dialect/program.h"
#include "mars/battle/loader.h"

namespace brant {

// The battle's program of an assembled one, as the loader makes it (load_text_program): its
// instructions (and their records where every one has one), its start, names and PIN.
LoadedProgram loaded_program(const dialect::Program& p);

}  // namespace brant
