// The files BRANTM battles: found by name, read as objects, assembled in memory when they are
// Redcode sources, or read as load files. The one place where BRANTM meets the assembler: the
// loader and the simulator know object bytes and load files alone.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "mars/battle/loader.h"

namespace brant {

// True when `name` ends in ".rdc", in any case: a Redcode source.
bool is_source_name(const std::string& name);

// True when `name` ends in ".red", in any case: a load file, as brantd -l writes.
bool is_loadfile_name(const std::string& name);

// Assembles the Redcode source `text` as branta would, writing nothing to disk. Its error
// reports, named after `shown`, go to `reports` and nothing else of the assembler's console does.
// On success `object` holds the bytes of the object file branta writes and the result is empty;
// otherwise the result says why there is no object (the errors counted, or too many instructions).
std::string assemble_in_memory(const std::string& text, const std::string& shown, std::FILE* reports,
                               std::string& object);

// Whether the bytes look like text rather than an object: not empty, and every byte printable
// ASCII or a blank of a text file (tab, line feed, vertical tab, form feed, carriage return,
// Ctrl-Z at its end).
bool looks_like_text(const std::string& bytes);

// Finds the file for the command-line name `name`: as given, else with ".mrs", else with ".rdc"
// added, each found ignoring case; assembles it when its name ends in .rdc, reads it as a load
// file under the battle's rules (`rules86` for the '86 rules) when its name ends in .red, else
// reads it as an object, and loads it for the options' core size and maximum length. On failure
// the messages, each "brantm: NAME: ..." with the name that was tried (and a source's error
// reports; a load file's fault as "brantm: NAME: line N: ..."), have gone to `messages` and the
// result is false. On success `path` is the name that was found, as written (resolve_path gives
// the file's own spelling).
bool read_program(const std::string& name, uint32_t coresize, uint32_t max_length, bool rules86, Program& out,
                  std::string& path, std::FILE* messages);

}  // namespace brant
