// Loading programs: object files checked whole, a text program's code, and the core cells of either.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/instruction.h"
#include "mars/engine/core.h"
#include "mars/engine/ruleset.h"

namespace brant {

// A program ready for battle under any rules: its records as the object holds them, which a rule
// set turns into cells (program_cells). A text program also keeps each instruction as written,
// since under the '88 rules its modifier may be one that no record implies.
struct LoadedProgram {
    std::vector<Record> records;            // at least one
    std::vector<Instruction> instructions;  // none for an object; else one per record, as written
    uint32_t start = 0;                     // offset of the first task, less than the number of records
    std::string name, author;               // a text's ;name and ;author, or "" where it has none
};

// Reads an object file from `in`, refusing more than `max_length` records; a file that goes on
// past one record more is refused without being read to its end. On failure returns false and
// sets `error` to what is wrong with the file; `out` is then left as it was. The program's name
// is left to the caller.
bool load_program(std::FILE* in, uint32_t max_length, LoadedProgram& out, std::string& error);

// The same, from the bytes of a file.
bool load_program(const std::string& bytes, uint32_t max_length, LoadedProgram& out, std::string& error);

// A text program's code: each instruction as written, the record of each (record_of), and the
// start's offset as an object's start word holds it.
struct ProgramCode {
    uint16_t start = 0;
    std::vector<Instruction> instructions;
    std::vector<Record> records;
};

// The same, from a text program's code. Its length and start are checked as an object's.
bool load_program(const ProgramCode& code, uint32_t max_length, LoadedProgram& out, std::string& error);

// The program's cells as `rules` load it into a core of `coresize` cells: its instructions as
// written, where it has them and the rules run instructions, else its records.
std::vector<Cell> program_cells(const LoadedProgram& p, const RuleSet& rules, uint32_t coresize);

}  // namespace brant
