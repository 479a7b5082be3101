// Defining labels, marking and valuing equates, and sorting the table for the listing.
#include "assembler/symbols.h"

#include <cstring>

#include "common/ascii.h"

namespace brant {

int find_symbol(const SymbolTable& t, const char* name) {
    for (int i = 0; i < t.symbols; ++i)
        if (same_ignoring_case(t.symboltable[i].name, name)) return i;
    return -1;
}

void define_label(SymbolTable& t, Diagnostics& d, const char* word, uint16_t location, StandsForValue taken) {
    if (t.symbols == kMaxSymbols) {
        // Full: the last entry gives up its place, so that the label of this line is defined
        // (and the lines that name it assemble) while the table never grows past its room.
        // Listings and objects of programs with too many labels depend on which label is lost.
        report(d, kOutOfSpace);
        --t.symbols;
    }
    if (taken(t, word)) {
        report(d, kDoubleDefinition);
        return;
    }
    symbol& s = t.symboltable[t.symbols];
    std::memset(s.name, 0, sizeof s.name);
    std::strncpy(s.name, word, kNameLength);
    for (char* p = s.name; *p; ++p) *p = static_cast<char>(to_lower(static_cast<unsigned char>(*p)));
    s.value = location;
    ++t.symbols;
}

void warn_label(const Diagnostics& d, const char* word) {
    // An expression names a symbol with a term of letters and digits that begins with a letter.
    bool nameable = is_letter(static_cast<unsigned char>(word[0]));
    for (const char* p = word; *p != '\0' && nameable; ++p) nameable = is_alnum(static_cast<unsigned char>(*p));
    if (!nameable)
        warn(d, "label \"%s\" can never be used: a name in an operand is a letter followed by letters and digits",
             word);
    else if (std::strlen(word) > kNameLength)
        warn(d, "label \"%s\" is longer than %d characters: only \"%.*s\" is kept", word, kNameLength, kNameLength,
             word);
}

void mark_equate(SymbolTable& t, Diagnostics& d, uint16_t location) {
    if (t.symbols != 0 && t.symboltable[t.symbols - 1].value == location) {
        symbol& s = t.symboltable[t.symbols - 1];
        for (char* p = s.name; *p; ++p) *p = static_cast<char>(to_upper(static_cast<unsigned char>(*p)));
        int entry = t.symbols - 1;
        if (!t.equates.empty() && t.equates.back().entry == entry && t.equates.back().errors == d.errors)
            t.equates.back().last = d.curline;
        else
            t.equates.push_back({d.curline, d.curline, entry, d.errors});
    } else {
        report(d, kEquateWithoutLabel);
    }
}

void give_equate(SymbolTable& t, long line, uint16_t value) {
    // Runs are kept in line order, and the second pass meets the lines in the same order. An EQU
    // line inside a run was marked: one that was not drew a report, which would have ended the run.
    while (t.next_equate < t.equates.size() && t.equates[t.next_equate].last < line) ++t.next_equate;
    if (t.next_equate < t.equates.size() && t.equates[t.next_equate].first <= line) {
        t.symboltable[t.equates[t.next_equate].entry].value = value;
        t.valued[t.equates[t.next_equate].entry] = true;
    }
}

int compare_names(const char* x, const char* y) {
    for (;; ++x, ++y) {
        unsigned char c = static_cast<unsigned char>(*x), e = static_cast<unsigned char>(*y);
        if (c == e) {
            if (c == '\0') return 0;
            continue;
        }
        c = to_upper(c);
        e = to_upper(e);
        if (c != e) return c < e ? -1 : 1;
    }
}

std::vector<const symbol*> sorted_symbols(const SymbolTable& t) {
    std::vector<const symbol*> symbolptr(t.symbols);
    for (int i = 0; i < t.symbols; ++i) symbolptr[i] = &t.symboltable[i];
    for (int i = 0; i < t.symbols; ++i) {
        for (int j = 0; j < t.symbols; ++j) {
            if (compare_names(symbolptr[i]->name, symbolptr[j]->name) < 0) {
                const symbol* tempsym = symbolptr[i];
                symbolptr[i] = symbolptr[j];
                symbolptr[j] = tempsym;
            }
        }
    }
    return symbolptr;
}

int table_use(const SymbolTable& t) { return t.symbols * 100 / kMaxSymbols; }

}  // namespace brant
