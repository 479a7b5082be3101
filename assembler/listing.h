// The assembly listing: header, one line per source line of the second pass, and the end blocks.
#pragma once

#include <string>

#include "assembler/state.h"

namespace brant {

extern const char* const kBanner;  // title line of the assembler

// Appends a hex field to the listing line being built; returns digits + spaces as passed.
unsigned itoh(std::string& line, uint16_t value, unsigned digits, unsigned spaces);

// Appends blanks up to column 28 (`pos` is one more than the characters already on the line),
// the source text with its tabs expanded to stops of eight, and a newline.
void spool(const char* text, std::string& line, int pos);

void write_header(Assembler& a);

// Starts the listing line of the current source line: its number.
void begin_listing_line(Assembler& a);

// Ends the listing line with the source text and writes it.
void end_listing_line(Assembler& a);

// The summary and the sorted symbol table.
void write_end_blocks(Assembler& a);

}  // namespace brant
