// Loading object files and load files: checking them whole and turning them into core cells.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mars/battle/loadtext.h"
#include "mars/engine/core.h"

namespace brant {

// A program ready to be placed in the core.
struct Program {
    std::vector<Cell> code;  // one cell per record
    std::vector<Cell> code86;  // the same records as the '86 rules run them
    uint32_t start = 0;      // offset of the first task, less than the code's length
};

// Reads an object file from `in` for a core of `coresize` cells, refusing more than
// `max_length` records; a file that goes on past one record more is refused without being read
// to its end. On failure returns false and sets `error` to what is wrong with the file; `out` is
// then left as it was. The program's name is left to the caller.
bool load_program(std::FILE* in, uint32_t coresize, uint32_t max_length, Program& out, std::string& error);

// The same, from the bytes of a file.
bool load_program(const std::string& bytes, uint32_t coresize, uint32_t max_length, Program& out,
                  std::string& error);

// The same, from a load file read: its instructions as written for the '88 rules, their records
// for the '86 rules. Its length and start are checked as an object's.
bool load_program(const LoadText& text, uint32_t coresize, uint32_t max_length, Program& out, std::string& error);

}  // namespace brant
