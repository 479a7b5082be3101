// The assembly listing: header, one line per source line of the second pass, and the end blocks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "assembler/statement.h"
#include "assembler/symbols.h"

namespace brant {

extern const char* const kBanner;  // title line of the assembler, with its newline

// Column of the source text on a listing line (one more after a five-digit line number on an
// instruction line).
constexpr int kTextColumn = 28;

// Appends a hex field to the listing line being built: digits, then `spaces` blanks, or
// `spaces` - 100 dashes when it is above 100. Returns digits + spaces as passed.
unsigned itoh(std::string& line, uint16_t value, unsigned digits, unsigned spaces);

// Appends blanks up to column 28 (`pos` is one more than the characters already on the line),
// the source text with its tabs expanded to stops of eight, and a newline.
void spool(const char* text, std::string& line, int pos);

void write_header(std::FILE* listing);

// Builds in `out` the listing line of source line `curline`: its number, then the fields that
// the statement gives (an instruction's location and code, a directive's value in
// parentheses, or nothing), then `text`, the source line.
void list_line(std::string& out, long curline, const Statement& st, const char* text);

// The summary and the sorted symbol table, after the passes.
void write_end_blocks(std::FILE* listing, uint16_t curloc, uint16_t start, bool start_assumed, const SymbolTable& t);

}  // namespace brant
