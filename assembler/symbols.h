// The symbol table: labels and equates, their definition, and the sorted order for the listing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "assembler/diagnostics.h"
#include "common/ascii.h"

namespace brant {

// The symbol table's room.
constexpr int kMaxSymbols = 64;

// Longest name kept; a longer label is stored, and found, under its first 16 characters.
constexpr int kNameLength = 16;

struct symbol {
    char name[kNameLength + 1];  // lower case for a label, upper case for an equate: the case tells the kind
    uint16_t value;              // a label's location; an equate's value once given, its line's location before
};

// EQU lines that the first pass marked one after the other, all for the same entry and with no
// report in between: every EQU line from `first` to `last` that the second pass values gives
// its value to `entry`. A new run starts only when the entry or the error count changes, which
// happens a bounded number of times, so the runs stay few however many EQU lines there are.
struct EquateRun {
    long first, last;  // line numbers
    int entry;         // index in the symbol table
    int errors;        // the error count when the run was marked
};

struct SymbolTable {
    symbol symboltable[kMaxSymbols] = {};  // in the order the first pass defined them; never moved
    int symbols = 0;                       // entries in use, 0..kMaxSymbols
    // The EQU lines that the first pass marked, with their entries, in line order. The second
    // pass gives each entry its value at the same lines.
    std::vector<EquateRun> equates;
    std::size_t next_equate = 0;  // the second pass's place in `equates`
    bool valued[kMaxSymbols] = {};  // the equates that the second pass has given their value so far
};

// The entry named `name`, compared ignoring case, or -1 when there is none. A name longer than
// kNameLength characters finds nothing: entries keep the first kNameLength only.
int find_symbol(const SymbolTable& t, const char* name);

// An equate's name is in upper case (mark_equate makes it so), a label's in lower case: the
// case tells the kind. An equate stands for its value, a label for its location.
inline bool is_equate(const symbol& s) { return is_upper(static_cast<unsigned char>(s.name[0])); }

// Whether a word already stands for a value in table `t`, as an operand would take it: an
// existing name, a number, an expression of them. The evaluator answers; it is handed in, as
// the table is the layer below the evaluator.
using StandsForValue = bool (*)(const SymbolTable& t, const char* word);

// Defines the label `word` (the whole first word of a line) at `location`, first pass.
// Reports error 6 when the table is full, and the last entry gives way to the new label: the
// table keeps the label being defined, as the one the line asks for, rather than refusing it.
// Then reports error 4 when the word already stands for a value (`taken`, asked once that entry
// is gone); then nothing is defined.
void define_label(SymbolTable& t, Diagnostics& d, const char* word, uint16_t location, StandsForValue taken);

// Warns about a label just defined from `word` that no operand can ever name as it was
// written: one holding a character other than letters and digits, or not beginning with a
// letter, or one longer than the kNameLength characters that are kept.
void warn_label(const Diagnostics& d, const char* word);

// At the end of an EQU line in the first pass: the entry defined last becomes an equate if
// its value is the line's location; otherwise error 11.
void mark_equate(SymbolTable& t, Diagnostics& d, uint16_t location);

// At the end of EQU line `line` in the second pass: the entry that the first pass marked for
// that line takes `value`.
void give_equate(SymbolTable& t, long line, uint16_t value);

// -1, 0 or 1 as name `x` sorts before, with or after `y`: bytewise, letters folded to upper case.
int compare_names(const char* x, const char* y);

// The entries in use, in the order in which the listing shows them.
std::vector<const symbol*> sorted_symbols(const SymbolTable& t);

// The share of the table in use, in percent, rounded down.
int table_use(const SymbolTable& t);

}  // namespace brant
