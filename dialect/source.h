// The first phase of the hills' dialect: the source cut into lines, comments dropped, and what
// the comment lines say of the program (`;redcode`, `;name`, `;author`, and the lines kept for
// later: `;assert`, `;debug`, `;trace`, `;break`).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brant::dialect {

struct SourceLine {
    std::string text;  // without its comment, unless it is a kept comment line
    long line = 0;     // the file's line it began on
};

// The phase's result: the lines that the next phase expands, and the program's names.
struct Source {
    std::vector<SourceLine> lines;
    std::string name = "Unknown";      // from the last `;name`
    std::string author = "Anonymous";  // from the last `;author`
};

// Reads `text`: a line ends at a newline, and stops at a carriage return or a NUL byte; a line
// that ends in `\` and holds no `;` goes on on the next. The first `;redcode` (directly after the
// semicolon, in any case) drops every line before it, and a second one ends the source. Lines
// of any length are read whole.
Source read_source(std::string_view text);

}  // namespace brant::dialect
