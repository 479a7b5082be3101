// Reading a source of the hills' dialect into lines.
#include "dialect/source.h"

#include "common/ascii.h"
#include "dialect/token.h"

namespace brant::dialect {

namespace {

// The comment words whose lines the expansion reads: the assertion and the trace switches.
bool is_kept_comment(const std::string& word) {
    return word == "ASSERT" || word == "DEBUG" || word == "TRACE" || word == "BREAK";
}

// The rest of `line` from `pos`, or `otherwise` when nothing is left.
std::string rest_or(std::string_view line, std::size_t pos, const char* otherwise) {
    if (pos >= line.size()) return otherwise;
    return std::string(line.substr(pos));
}

}  // namespace

// Each turn of the outer loop joins one logical line from its pieces, then sorts it by its first
// token. Blank lines give no entry but still advance file_line, so the numbers kept match the
// file.
Source read_source(std::string_view text) {
    Source out;
    std::size_t at = 0;
    long file_line = 0;
    int redcodes = 0;
    while (at < text.size()) {
        // One line, with its continuations.
        std::string line;
        bool comment = false;
        const long first = file_line + 1;
        for (;;) {
            const std::size_t nl = text.find('\n', at);
            const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
            std::string_view piece = text.substr(at, end - at);
            // The length 2 is given because a plain literal would end at the NUL. Cutting before
            // the continuation test lets a backslash followed by \r\n still continue the line.
            const std::size_t cut = piece.find_first_of(std::string_view("\r\0", 2));
            if (cut != std::string_view::npos) piece = piece.substr(0, cut);
            if (piece.find(';') != std::string_view::npos) comment = true;
            line.append(piece);
            ++file_line;
            at = nl == std::string_view::npos ? text.size() : nl + 1;
            // A semicolon in any piece so far stops the joining, so a comment's closing backslash
            // stays ordinary text.
            if (line.empty() || line.back() != '\\' || comment) break;
            // The pieces join with nothing between them: `MO\` followed by `V 0` reads as `MOV 0`.
            line.pop_back();
            if (at >= text.size()) break;
        }

        std::size_t pos = 0;
        const Token first_token = next_token(line, pos);
        if (first_token.kind == TokenKind::none) continue;
        if (first_token.kind == TokenKind::comment) {
            const std::size_t after_semicolon = pos;
            const Token word = next_token(line, pos);
            const std::string upper = upper_case(std::string(word.text));
            // The position test rejects a blank after the semicolon: in `; redcode` the word ends
            // one byte further than its length accounts for.
            if (upper == "REDCODE" && pos == after_semicolon + upper.size()) {
                if (redcodes++ == 0) {
                    // Only the lines are dropped; a name or author read before this point stays
                    // until a later comment replaces it.
                    out.lines.clear();
                    continue;
                }
                break;
            }
            const std::size_t value = skip_blanks(line, pos);
            if (upper == "NAME") {
                out.name = rest_or(line, value, "Unknown");
            } else if (upper == "AUTHOR") {
                out.author = rest_or(line, value, "Anonymous");
            } else if (is_kept_comment(upper)) {
                // The search starts past the comment word, so the line's leading semicolon
                // survives and marks it for the next phase, while a second comment after it is
                // cut.
                const std::size_t semicolon = line.find(';', value);
                if (semicolon != std::string::npos) line.resize(semicolon);
                out.lines.push_back({std::move(line), first});
            }
            continue;
        }
        const std::size_t semicolon = line.find(';');
        if (semicolon != std::string::npos) line.resize(semicolon);
        out.lines.push_back({std::move(line), first});
    }
    return out;
}

}  // namespace brant::dialect
