// Splitting a source line into words, and recognising mnemonics and directives.
#pragma once

#include "common/ascii.h"

namespace brant {

// Room of a word buffer: 63 characters and a terminator.
constexpr int kWordSize = 64;

// Skips spaces, tabs and commas, adding their number to `flag`, then copies the word up to
// the end of the text, a blank or a comma into `dest` (its first 63 characters, terminated).
// Returns the number of characters consumed, or 0 when there was no word.
//
// `flag` belongs to the caller's scan of one line and starts at 0: it stays 0 exactly while
// the word in hand began in the line's first column, which is how a label is told.
int getword(int& flag, const char* srce, char* dest);

// The opcode index (DAT..SPL, END, EQU) of the mnemonic or directive that `word` names in any
// case, or NO_OPCODE.
int recognize(const char* word);

// The instruction (DAT..SPL) that `word` names with a modifier of other dialects after a point,
// such as "add.ab" or "MOV.I" (the modifiers A, B, AB, BA, F, X and I, in any case), or
// NO_OPCODE. No such word is an opcode here; this only tells what the writer meant.
int mnemonic_with_modifier(const char* word);

}  // namespace brant
