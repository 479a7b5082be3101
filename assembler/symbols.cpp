// Defining labels, marking and valuing equates, and sorting the table for the listing.
#include "assembler/symbols.h"

#include <cstring>

#include "assembler/diagnostics.h"
#include "assembler/evaluator.h"
#include "assembler/tokenizer.h"

namespace brant {

void define_label(Assembler& a, const char* word, uint16_t location) {
    if (a.symbols == kMaxSymbols) {
        report(a, 6);
        --a.symbols;
    }
    if (evaluate(a, word, 0) != kUndefined) {
        report(a, 4);
        return;
    }
    symbol& s = a.symboltable[a.symbols];
    std::memset(s.name, 0, sizeof s.name);
    std::strncpy(s.name, word, 16);
    for (char* p = s.name; *p; ++p) *p = static_cast<char>(to_lower(static_cast<unsigned char>(*p)));
    s.value = location;
    ++a.symbols;
}

void mark_equate(Assembler& a, uint16_t location) {
    if (a.symbols != 0 && a.symboltable[a.symbols - 1].value == location) {
        symbol& s = a.symboltable[a.symbols - 1];
        for (char* p = s.name; *p; ++p) *p = static_cast<char>(to_upper(static_cast<unsigned char>(*p)));
        int entry = a.symbols - 1;
        if (!a.equates.empty() && a.equates.back().entry == entry && a.equates.back().errors == a.errors)
            a.equates.back().last = a.curline;
        else
            a.equates.push_back({a.curline, a.curline, entry, a.errors});
    } else {
        report(a, 11);
    }
}

void give_equate(Assembler& a, uint16_t value) {
    // Runs are kept in line order, and the second pass meets the lines in the same order. An EQU
    // line inside a run was marked: one that was not drew a report, which would have ended the run.
    while (a.next_equate < a.equates.size() && a.equates[a.next_equate].last < a.curline) ++a.next_equate;
    if (a.next_equate < a.equates.size() && a.equates[a.next_equate].first <= a.curline)
        a.symboltable[a.equates[a.next_equate].entry].value = value;
}

int compare_names(const char* x, const char* y) {
    for (;; ++x, ++y) {
        unsigned char c = static_cast<unsigned char>(*x), d = static_cast<unsigned char>(*y);
        if (c == d) {
            if (c == '\0') return 0;
            continue;
        }
        c = to_upper(c);
        d = to_upper(d);
        if (c != d) return c < d ? -1 : 1;
    }
}

std::vector<const symbol*> sorted_symbols(const Assembler& a) {
    std::vector<const symbol*> symbolptr(a.symbols);
    for (int i = 0; i < a.symbols; ++i) symbolptr[i] = &a.symboltable[i];
    for (int i = 0; i < a.symbols; ++i) {
        for (int j = 0; j < a.symbols; ++j) {
            if (compare_names(symbolptr[i]->name, symbolptr[j]->name) < 0) {
                const symbol* tempsym = symbolptr[i];
                symbolptr[i] = symbolptr[j];
                symbolptr[j] = tempsym;
            }
        }
    }
    return symbolptr;
}

int table_use(const Assembler& a) { return a.symbols * 100 / kMaxSymbols; }

}  // namespace brant
