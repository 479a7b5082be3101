// The one path from a file to a program, for the library and BRANTM's front alike: the file found
// as BRANTM finds it and read whole, what it holds (the one place for the extensions), and its
// bytes loaded for battle: an object as it stands, a source of the old dialect assembled through
// the assembler's facade (assembler/inmemory.h), of which this is BRANTM's one caller, and any
// other text assembled in the hills' dialect (dialect/assemble.h) for the battle's settings. The
// front adds only its hints to the faults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialect/program.h"
#include "dialect/settings.h"
#include "mars/battle/loader.h"
#include "mars/battle/settings.h"
#include "mars/engine/ruleset.h"

namespace brant {

// What a program file holds: a name ending in ".rdc" (any case) a source of the old dialect, which
// BRANTA assembles; bytes that are not text (looks_like_text, common/textsample.h) an object; any
// other text a program of the hills' dialect, load files as brantd -l writes them among them.
enum class ProgramForm { object, source, dialect };
ProgramForm form_of(const std::string& name, std::string_view bytes);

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

// How a text program is assembled for a battle besides its settings: the number of programs of
// the battle (WARRIORS), the program's place among them, and whether the '88 subset alone is
// taken (-8).
struct TextTerms {
    std::size_t warriors = 2;
    std::size_t index = 0;
    bool icws88 = false;
    int64_t rounds = -1;  // ROUNDS, when not the battle's (a listing alone is assembled for 0)
};

// The settings of the hills' dialect for a battle under `s` (its predefined constants).
dialect::Settings dialect_settings(const Settings& s, const TextTerms& terms);

// A program of the hills' dialect assembled for a battle: the program, and its errors and warnings
// as lines ending in a newline, each naming `shown` and its line ("NAME: line 3: ..."); `failure`
// says why there is no program ("2 errors in assembly: no battle"), or is "".
struct TextAssembly {
    dialect::Program program;
    std::vector<SourceReport> reports;
    std::string failure;
};
TextAssembly assemble_text(std::string_view text, const std::string& shown, const dialect::Settings& settings);

// A program of the hills' dialect as a battle's program, for `rules`: refused (false, with
// `error` naming the instruction and its line) when it holds one those rules do not run: under
// rules that run instructions (the '88 rules), an opcode past SPL or a mode past `<`; under rules
// that run records as they stand (the '86 rules), also a modifier other than the one its record
// implies, as brantd -l writes it. Its length and start are checked as an object's.
bool load_text_program(const dialect::Program& program, const RuleSet& rules, uint32_t max_length,
                       LoadedProgram& out, std::string& error);

// The instructions of a battle's program as the hills' dialect holds them, fields reduced to
// (-coresize/2, coresize/2], named `name` unless it has a name of its own: what -r 0 and -A print
// for an object or a source of the old dialect.
dialect::Program dialect_program(const LoadedProgram& p, uint32_t coresize, const std::string& name);

// Loads `bytes`, of the form `form` (an object, or a program of the hills' dialect: a source of the
// old dialect is assembled first), for a battle under `s` (its rules, its length limit, and for
// text its settings with `terms`). A text's reports, naming `shown`, go to `reports` when it is
// given. On failure returns false with `error` saying why, without the file's name.
bool load_for_battle(ProgramForm form, const std::string& bytes, const std::string& shown, const Settings& s,
                     const TextTerms& terms, LoadedProgram& out, std::string& error,
                     std::vector<SourceReport>* reports = nullptr);

// The name a table shows for a program read from `path`: its ;name, else its file's name.
std::string shown_name(const LoadedProgram& p, const std::string& path);

}  // namespace brant
