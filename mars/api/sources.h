// The one path from a file to a program, for the library and BRANTM's front alike: the file found
// as BRANTM finds it and read whole, what its name says it holds (the one place for the
// extensions), and its bytes loaded for battle: an object as it stands, a load file under the
// run's rules, a Redcode source assembled through the assembler's facade (assembler/inmemory.h),
// of which this is BRANTM's one caller. The front adds only its hints to the faults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mars/battle/loader.h"
#include "mars/engine/ruleset.h"

namespace brant {

// What a program file holds, as its name says: a name ending in ".rdc" (any case) a Redcode
// source, one ending in ".red" a load file as brantd -l writes, any other an object. (Text in
// another dialect gets a form of its own here, with the assembler that reads it.)
enum class ProgramForm { object, source, load_text };
ProgramForm form_of_name(const std::string& name);

// The extension a Redcode source's name ends in, as BRANTM's hints name it.
extern const char* const kSourceExtension;

// A program's file read whole: the name it was found by, as written, and its bytes.
struct ProgramFile {
    std::string path;
    std::string bytes;
};

// Opens the first of `name`, `name`.mrs and `name`.rdc that exists, each found ignoring case (a
// name that has an extension is tried as given only), refusing at once what is not a regular
// file (open_program_input, common/readfile.h), and reads it whole, up to the limit of
// read_program_input. On failure returns false with `error` saying why, as BRANTM words it
// ("NAME: cannot be opened, nor ...", "PATH: cannot be read: REASON", "PATH: larger than 16 MiB").
bool read_program_file(const std::string& name, ProgramFile& out, std::string& error);

// One of the assembler's reports: an error, counted, or a warning; its lines, each ending in a newline.
struct SourceReport {
    bool error = false;
    std::string text;
};

struct SourceAssembly {
    std::string object;                 // the bytes of the object file BRANTA writes; empty on failure
    std::vector<SourceReport> reports;  // the errors and warnings, in order
    std::string failure;          // why there is no object (the errors counted, too many instructions), or ""
};

// Assembles `text` as BRANTA would, its reports naming `shown`; with `warnings`, the reports hold
// its warnings (those of branta's -w too) beside its errors.
SourceAssembly assemble_for_battle(const std::string& text, const std::string& shown, bool warnings = false);

// The source an object was assembled from, by its name: "DIR/X.mrs" (any case) and "DIR/X" give
// "DIR/X.rdc"; a name with another extension gives "".
std::string source_of_object(const std::string& object);

// Loads `bytes`, an object or a load file's text (`form`, not a source, which is assembled
// first), for a battle under `rules` of programs at most `max_length` long. On failure returns
// false with `error` saying why, without the file's name: a load file's fault as "line N: ...",
// when `line_fault` is set; else its length or start, as an object's.
bool load_for_battle(ProgramForm form, const std::string& bytes, const RuleSet& rules, uint32_t max_length,
                     LoadedProgram& out, std::string& error, bool* line_fault = nullptr);

}  // namespace brant
