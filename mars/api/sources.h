// What a program file's name says it is, and a Redcode source assembled for battle through the
// assembler's facade (assembler/inmemory.h): the object, or why there is none. The one caller of the facade in BRANTM: the library's assemble
// and load, and the front's program files, go through it.
#pragma once

#include <string>
#include <vector>

#include "assembler/diagnostics.h"

namespace brant {

struct SourceAssembly {
    std::string object;           // the bytes of the object file BRANTA writes; empty on failure
    std::vector<Report> reports;  // the errors and warnings, in order
    std::string failure;          // why there is no object (the errors counted, too many instructions), or ""
};

// True when `name` ends in ".rdc", in any case: a Redcode source.
bool is_source_name(const std::string& name);

// True when `name` ends in ".red", in any case: a load file, as brantd -l writes.
bool is_loadfile_name(const std::string& name);

// Assembles `text` as BRANTA would, its reports naming `shown`.
SourceAssembly assemble_for_battle(const std::string& text, const std::string& shown);

}  // namespace brant
