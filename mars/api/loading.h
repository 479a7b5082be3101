// The library's programs loaded for a run, whatever their form: shared by its battles and its
// Simulator, private to mars/api.
#pragma once

#include <vector>

#include "mars/api/brant.h"
#include "mars/api/sources.h"
#include "mars/battle/loader.h"

namespace brant::api {

// Loads each program for the settings (a text assembled for them, as the `i`-th of the battle's
// programs); the first that cannot be loaded throws Error (AssemblyError for a text's errors),
// named as BRANTM names it.
std::vector<brant::LoadedProgram> load_all(const std::vector<Program>& programs, const Settings& s);

// Loads a program of Form::instructions through its load text, checked as a load file is. On
// failure returns false with `error` saying why, the instruction named by its index
// ("instructions[2]: ...").
bool load_instructions(const Program& p, const Settings& s, const TextTerms& terms, brant::LoadedProgram& out,
                       std::string& error);

}  // namespace brant::api
