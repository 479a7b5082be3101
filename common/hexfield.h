// The fixed-width upper-case hex field with its blank or dash filler, as both programs print it.
#pragma once

#include <cstdint>
#include <string>

namespace brant {

// Writes the low `digits` hex digits of `value`, most significant first, then the filler:
// `filler` - 100 dashes when `filler` is above 100, otherwise `filler` blanks. `p` must have
// room for the field; returns the end of it. Inline, so that a call with constant widths
// (six of them for every record the disassembler prints) compiles to a few stores.
inline char* hexfield(char* p, uint16_t value, unsigned digits, unsigned filler) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (unsigned k = digits; k-- > 0;) {
        // Positions past the fourth hold only zeros in a 16-bit value.
        *p++ = k < 4 ? kDigits[(value >> (4 * k)) & 0xF] : '0';
    }
    char fill = filler > 100 ? '-' : ' ';
    for (unsigned count = filler > 100 ? filler - 100 : filler; count > 0; --count) *p++ = fill;
    return p;
}

// Appends the same field to `out`. Returns digits + filler as passed.
unsigned hexfield(std::string& out, uint16_t value, unsigned digits, unsigned filler);

}  // namespace brant
