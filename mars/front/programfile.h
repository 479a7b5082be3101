// The files BRANTM battles, read through the library's one path from a file to a program
// (mars/api/sources.h), with the reports of a source on standard error and the front's hints.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "mars/api/sources.h"
#include "mars/battle/loader.h"
#include "mars/battle/settings.h"

namespace brant {

// Assembles the Redcode source `text` as branta would, writing nothing to disk. Its error
// reports, named after `shown`, go to `reports`, and with `warnings` its warnings (branta's -w and
// those of the whole run) too, in the order the assembler made them; nothing else of the
// assembler's console does. Warnings of a source without errors come after a line that names it:
// "brantm: SHOWN: assembled with N warnings (-q for none):". On success `object` holds the bytes of
// the object file branta writes and the result is empty; otherwise the result says why there is no
// object (the errors counted, or too many instructions).
std::string assemble_in_memory(const std::string& text, const std::string& shown, std::FILE* reports,
                               std::string& object, bool warnings = false);

// The name that reads a program from standard input, and how messages name it.
extern const char* const kStandardInput;
extern const char* const kStandardInputShown;

// Finds the file for the command-line name `name`: as given, else with ".mrs", else with ".rdc"
// added when the name has no extension, each found ignoring case ("-": standard input, read to
// its end); what it holds (form_of): an object, a source of the old dialect assembled as branta
// would, or any other text assembled in the hills' dialect for a battle under `s` with `terms`;
// and loads it for the battle (load_for_battle). On failure the messages, each "brantm: NAME: ..."
// with the name that was tried (a text's fault as "brantm: NAME: line N: ..."), have gone to
// standard error (common/reason.h), a source's error reports to `reports`, and the result is
// false. With `warnings`, a source's warnings go to `reports` as assemble_in_memory says, and an
// object whose source (source_of_object) is newer than it, or does not assemble cleanly
// ("brantm: OBJECT: its source SOURCE has N errors"), is told on standard error, naming both.
// On success `path` is the name that was found, as written (resolve_path gives the file's own
// spelling).
bool read_program(const std::string& name, const Settings& s, const TextTerms& terms, LoadedProgram& out,
                  std::string& path, std::FILE* reports, bool warnings = false);

// The same, for a listing (-r 0, -A): a text of the hills' dialect is assembled for `settings`
// alone and not loaded for any rules; an object or a source of the old dialect is loaded under `s`
// and given as the dialect holds its instructions (dialect_program), named by its file.
bool read_listed_program(const std::string& name, const Settings& s, const dialect::Settings& settings,
                         dialect::Program& out, std::FILE* reports, bool warnings = false);

}  // namespace brant
