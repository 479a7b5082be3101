// The fixed-width upper-case hex field with its blank or dash filler, as both programs print it.
#pragma once

#include <cstdint>
#include <string>

namespace brant {

constexpr char kBlank = ' ';
constexpr char kDash = '-';  // the filler between a mode digit and its value: "1-0004"

// Writes the low `digits` hex digits of `value`, most significant first, then `count` copies
// of `fill`. `p` must have room for the field; returns the end of it. Inline, so that a call
// with constant widths (six of them for every record the disassembler prints) compiles to a
// few stores.
inline char* hexfield(char* p, uint16_t value, unsigned digits, unsigned count, char fill = kBlank) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (unsigned k = digits; k-- > 0;) {
        // Positions past the fourth hold only zeros in a 16-bit value.
        *p++ = k < 4 ? kDigits[(value >> (4 * k)) & 0xF] : '0';
    }
    for (; count > 0; --count) *p++ = fill;
    return p;
}

// The filler as one number, the way the listing's itoh takes it: a count above kDashFiller
// stands for that count less kDashFiller dashes (101 is one dash), any other for blanks.
constexpr unsigned kDashFiller = 100;

// Appends the field to `out`, the filler given as one number. Returns digits + filler as passed.
unsigned hexfield(std::string& out, uint16_t value, unsigned digits, unsigned filler);

}  // namespace brant
