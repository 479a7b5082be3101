// The symbol table: labels and equates, their definition, and the sorted order for the listing.
#pragma once

#include <vector>

#include "assembler/state.h"

namespace brant {

// Defines the label `word` (the whole first word of a line) at `location`, first pass.
// Reports error 6 when the table is full (the last entry gives way) and error 4 when the word
// already evaluates; then nothing is defined.
void define_label(Assembler& a, const char* word, uint16_t location);

// At the end of an EQU line in the first pass: the entry defined last becomes an equate if
// its value is the line's location; otherwise error 11.
void mark_equate(Assembler& a, uint16_t location);

// At the end of an EQU line in the second pass: the entry that the first pass marked for
// this line takes `value`.
void give_equate(Assembler& a, uint16_t value);

// -1, 0 or 1 as name `x` sorts before, with or after `y`: bytewise, letters folded to upper case.
int compare_names(const char* x, const char* y);

// The entries in use, in the order in which the listing shows them.
std::vector<const symbol*> sorted_symbols(const Assembler& a);

// The share of the table in use, in percent, rounded down.
int table_use(const Assembler& a);

}  // namespace brant
