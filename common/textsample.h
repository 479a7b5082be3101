// Telling a text, such as a Redcode source, from an object file by the first bytes of a file.
#pragma once

#include <cstddef>
#include <string_view>

namespace brant {

// Bytes read from the start of a file to tell whether it looks like text.
constexpr std::size_t kTextSample = 4096;

// Whether the bytes look like text rather than an object: not empty, and every byte printable
// ASCII, a byte past ASCII (an accented letter of a name, in an 8-bit encoding or UTF-8) or a
// blank of a text file (tab, line feed, vertical tab, form feed, carriage return, Ctrl-Z at its
// end, where only line ends may follow it). An object holds bytes 0 to 8 in the low byte of nearly every record.
bool looks_like_text(std::string_view bytes);

}  // namespace brant
