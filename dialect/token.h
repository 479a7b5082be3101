// The words of a line of the hills' dialect: how a line is cut into tokens, by the first byte of each.
#pragma once

#include <cstddef>
#include <string_view>

namespace brant::dialect {

enum class TokenKind {
    none,     // the end of the text
    mode,     // one of # $ @ < > * { }
    comma,    // ,
    comment,  // ;
    point,    // . (a modifier follows)
    oper,     // ( ) / + - % ! = or a doubled && or ||
    word,     // a letter or _, then letters, digits and _
    number,   // digits
    append,   // & alone: the joining of a name with a FOR counter
    other,    // any other byte, alone
};

struct Token {
    TokenKind kind = TokenKind::none;
    std::string_view text;  // a view into the line
};

// The token that starts at or after `pos` (blanks skipped); `pos` is moved past it.
Token next_token(std::string_view line, std::size_t& pos);

// The index of the first byte at or after `pos` that is not blank.
std::size_t skip_blanks(std::string_view line, std::size_t pos);

inline bool is_name_start(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

}  // namespace brant::dialect
