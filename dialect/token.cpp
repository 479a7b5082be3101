// Cutting a line of the hills' dialect into tokens.
#include "dialect/token.h"

#include "common/ascii.h"

namespace brant::dialect {

namespace {

// `*` is in this set and not among the operators, so it comes out as a mode even in `2*3`; the
// cutting never looks at the neighbouring tokens.
constexpr std::string_view kModeChars = "#$@<>*{}";
constexpr std::string_view kOperatorChars = "()/+-%!=";

bool in(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

}  // namespace

std::size_t skip_blanks(std::string_view line, std::size_t pos) {
    while (pos < line.size() && is_blank(static_cast<unsigned char>(line[pos]))) ++pos;
    return pos;
}

Token next_token(std::string_view line, std::size_t& pos) {
    std::size_t at = skip_blanks(line, pos);
    if (at >= line.size()) {
        // At the end of the line pos rests on its size, so further calls keep returning none.
        pos = at;
        return {};
    }
    const unsigned char c = static_cast<unsigned char>(line[at]);
    // One byte is taken before any branch runs, so even an unknown byte moves pos forward and a
    // caller's loop ends.
    std::size_t end = at + 1;
    TokenKind kind = TokenKind::other;
    if (is_digit(c)) {
        while (end < line.size() && is_digit(static_cast<unsigned char>(line[end]))) ++end;
        // A number stops at the first byte that is not a digit: `12ab` gives the number `12`, then
        // the word `ab`.
        kind = TokenKind::number;
    } else if (is_name_start(c)) {
        while (end < line.size() &&
               (is_name_start(static_cast<unsigned char>(line[end])) || is_digit(static_cast<unsigned char>(line[end]))))
            ++end;
        kind = TokenKind::word;
    } else if (in(kOperatorChars, static_cast<char>(c))) {
        // Operators here are single bytes, so `!=` arrives as two tokens, `!` and `=`; only `&&`
        // and `||` are joined below.
        kind = TokenKind::oper;
    } else if (in(kModeChars, static_cast<char>(c))) {
        kind = TokenKind::mode;
    } else if (c == '&') {
        if (end < line.size() && line[end] == '&') {
            ++end;
            kind = TokenKind::oper;
        } else {
            kind = TokenKind::append;
        }
    } else if (c == ';') {
        kind = TokenKind::comment;
    } else if (c == ',') {
        kind = TokenKind::comma;
    } else if (c == '.') {
        kind = TokenKind::point;
    } else if (c == '|' && end < line.size() && line[end] == '|') {
        ++end;
        kind = TokenKind::oper;
    }
    pos = end;
    // The text points into the caller's line and must be used or copied before that line changes.
    return {kind, line.substr(at, end - at)};
}

}  // namespace brant::dialect
