// The library's programs loaded for a run, whatever their form: shared by its battles and its
// Simulator, private to mars/api.
#pragma once

#include <vector>

#include "mars/api/brant.h"
#include "mars/battle/loader.h"

namespace brant::api {

// Loads each program for the settings' length limit and rules; the first that cannot be loaded
// throws Error, named as BRANTM names it.
std::vector<brant::LoadedProgram> load_all(const std::vector<Program>& programs, const Settings& s);

// Loads a program of Form::instructions through its load text, checked as a load file is. On
// failure returns false with `error` saying why, the instruction named by its index
// ("instructions[2]: ...").
bool load_instructions(const Program& p, const RuleSet& rules, uint32_t max_length, brant::LoadedProgram& out,
                       std::string& error);

}  // namespace brant::api
