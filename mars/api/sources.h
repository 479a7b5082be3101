// Finding a program's file and what its name says it is, and a Redcode source assembled for battle through the
// assembler's facade (assembler/inmemory.h): the object, or why there is none. The one caller of the facade in BRANTM: the library's assemble
// and load, and the front's program files, go through it.
#pragma once

#include <cstdio>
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

// Opens the first of `name`, `name`.mrs and `name`.rdc that exists, each found ignoring case; a
// name that has an extension is tried as given only, and what is not a regular file is refused at
// once (open_program_input, common/readfile.h). Sets `path` to the name found; on failure returns
// nullptr with `error` saying why, as BRANTM words it ("NAME: cannot be opened, nor ...").
std::FILE* open_program_file(const std::string& name, std::string& path, std::string& error);

// Assembles `text` as BRANTA would, its reports naming `shown`; with `warnings`, the reports hold
// its warnings (those of branta's -w too) beside its errors.
SourceAssembly assemble_for_battle(const std::string& text, const std::string& shown, bool warnings = false);

}  // namespace brant
