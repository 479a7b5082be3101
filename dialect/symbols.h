// The names of a program of the hills' dialect while it is expanded and encoded: labels, equates
// (text, substituted where they are used), FOR counters and the predefined constants.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dialect/source.h"

namespace brant::dialect {

enum class EntryKind {
    text,     // an equate or a predefined constant: its lines of text, substituted where it is named
    label,    // the instruction it stands before: `value`, counted from 0
    counter,  // a FOR's counter while its block repeats: `value`, from 1
};

struct Entry {
    EntryKind kind = EntryKind::text;
    std::vector<std::string> names;  // every name it was given on its line
    std::vector<SourceLine> lines;   // kind text: its lines (a multi-line equate has several)
    long value = 0;
    bool visiting = false;  // being substituted now: met again, it is a recursion
    bool gone = false;      // a counter whose block is over
    std::size_t index = 0;  // its place in the table
};

// The table. A name finds the newest entry that holds it; entries never move, so references to
// them stay good while others are added.
struct Symbols {
    std::deque<Entry> entries;
    std::unordered_map<std::string, std::vector<std::size_t>> by_name;

    Entry* find(std::string_view name);
    Entry& add(Entry entry);
    void remove(Entry& entry);  // a counter, at the end of its block
};

}  // namespace brant::dialect
