// Character classes, splitting a source line into words, and recognising mnemonics.
#pragma once

#include "assembler/state.h"

namespace brant {

// Character classes by unsigned byte value; bytes 128..255 belong to none.
inline bool is_blank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool is_upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
inline bool is_lower(unsigned char c) { return c >= 'a' && c <= 'z'; }
inline bool is_letter(unsigned char c) { return is_upper(c) || is_lower(c); }
inline bool is_alnum(unsigned char c) { return is_letter(c) || is_digit(c); }
inline unsigned char to_upper(unsigned char c) { return is_lower(c) ? c - 'a' + 'A' : c; }
inline unsigned char to_lower(unsigned char c) { return is_upper(c) ? c - 'A' + 'a' : c; }

// Equal when of the same length and the same bytes, letters compared without regard to case.
bool same_ignoring_case(const char* a, const char* b);

// Room of a word buffer: 63 characters and a terminator.
constexpr int kWordSize = 64;

// Skips spaces, tabs and commas (adding their number to a.flag), then copies the word up to
// the end of the text, a blank or a comma into `dest` (its first 63 characters, terminated).
// Returns the number of characters consumed, or 0 when there was no word.
int getword(Assembler& a, const char* srce, char* dest);

// The index 0..11 of the mnemonic or directive that `word` names in any case, or 12.
int recognize(const char* word);

}  // namespace brant
