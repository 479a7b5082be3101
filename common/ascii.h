// Character classes and letter case of ASCII, by unsigned byte value; bytes 128..255 belong to
// no class and have no case, whatever the locale.
#pragma once

#include <string>

namespace brant {

inline bool is_blank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }  // also LF VT FF CR
inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool is_upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
inline bool is_lower(unsigned char c) { return c >= 'a' && c <= 'z'; }
inline bool is_letter(unsigned char c) { return is_upper(c) || is_lower(c); }
inline bool is_alnum(unsigned char c) { return is_letter(c) || is_digit(c); }
inline unsigned char to_upper(unsigned char c) { return is_lower(c) ? static_cast<unsigned char>(c - 'a' + 'A') : c; }
inline unsigned char to_lower(unsigned char c) { return is_upper(c) ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

// `s` with the letters a..z turned to A..Z.
inline std::string upper_case(std::string s) {
    for (char& c : s) c = static_cast<char>(to_upper(static_cast<unsigned char>(c)));
    return s;
}

// Equal when of the same length and the same bytes, the letters a..z taken as A..Z.
inline bool same_ignoring_case(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (to_upper(x) != to_upper(y)) return false;
        if (x == '\0') return true;
    }
}

}  // namespace brant
