// Splitting a source line into words, and recognising mnemonics.
#pragma once

#include "assembler/state.h"
#include "common/ascii.h"

namespace brant {

// Room of a word buffer: 63 characters and a terminator.
constexpr int kWordSize = 64;

// Skips spaces, tabs and commas (adding their number to a.flag), then copies the word up to
// the end of the text, a blank or a comma into `dest` (its first 63 characters, terminated).
// Returns the number of characters consumed, or 0 when there was no word.
int getword(Assembler& a, const char* srce, char* dest);

// The index 0..11 of the mnemonic or directive that `word` names in any case, or 12.
int recognize(const char* word);

}  // namespace brant
