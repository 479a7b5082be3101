// The fixed-width upper-case hex field with its blank or dash filler, as both programs print it.
#pragma once

#include <cstdint>
#include <string>

namespace brant {

// Appends the low `digits` hex digits of `value`, most significant first, then the filler:
// `filler` - 100 dashes when `filler` is above 100, otherwise `filler` blanks.
// Returns digits + filler as passed.
unsigned hexfield(std::string& out, uint16_t value, unsigned digits, unsigned filler);

}  // namespace brant
