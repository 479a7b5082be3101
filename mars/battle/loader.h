// Loading programs: object files checked whole, a text program's code, and the core cells of either.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/instruction.h"
#include "mars/engine/core.h"
#include "mars/engine/ruleset.h"

namespace brant {

// A program ready for battle under any rules: its records as the object holds them, which a rule
// set turns into cells (program_cells). A text program also keeps each instruction as written,
// since under the '88 rules its modifier may be one that no record implies; a program that holds
// an instruction of the '94 rules alone has its instructions and no records (no record holds the
// '94 opcodes and modes).
struct LoadedProgram {
    std::vector<Record> records;            // an object's or a text's; none for a text of '94 instructions
    std::vector<Instruction> instructions;  // none for an object; else one per instruction, as written
    std::optional<int64_t> pin{};           // its PIN: programs of the same PIN share their P-space
    uint32_t start = 0;                     // offset of the first task, less than its length
    std::string name, author;               // a text's ;name and ;author, or "" where it has none
};

// The instructions of a program: its records', or those it holds when it has no records.
std::size_t program_length(const LoadedProgram& p);

// Whether a program runs the same under the '88 rules' loop: an object's records, or instructions
// that each pass runs_under_rules88 (mars/engine/rules94.h).
bool runs_under_rules88(const LoadedProgram& p);

// Whether a program holds an instruction of this opcode (a MarsOpcode such as LDP).
bool holds_opcode(const LoadedProgram& p, int opcode);

// The rules that run a battle of `programs` under `rules`: the '88 rules, their fastest loop, for
// programs that all run the same under them when `rules` are the '94 rules (no cell of another
// kind can appear: a move copies a cell already in the core); the '94 rules when `rules` are the
// '88 rules and a program holds SLT, which the '88 loop lacks and the '94 loop runs as the '88
// rules say; else `rules`.
const RuleSet& rules_of_battle(const RuleSet& rules, std::span<const LoadedProgram* const> programs);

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
// written, where it has them and the rules run instructions, else its records. The second form
// fills `cells`, keeping its room, for a thread that loads battle after battle.
std::vector<Cell> program_cells(const LoadedProgram& p, const RuleSet& rules, uint32_t coresize);
void program_cells(const LoadedProgram& p, const RuleSet& rules, uint32_t coresize, std::vector<Cell>& cells);

}  // namespace brant
