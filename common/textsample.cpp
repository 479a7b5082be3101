// The test that tells a text from an object file.
#include "common/textsample.h"

namespace brant {

namespace {

constexpr unsigned char kCtrlZ = 0x1A;

// Whether what follows a Ctrl-Z ends the text: nothing, or line ends alone.
bool ends_text(std::string_view rest) { return rest.find_first_not_of("\r\n") == std::string_view::npos; }

}  // namespace

bool looks_like_text(std::string_view bytes) {
    if (bytes.empty()) return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        bool printable = (c >= 0x20 && c < 0x7F) || c >= 0x80;  // letters of 8-bit encodings and UTF-8 too
        bool blank = c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
        if (!printable && !blank && !(c == kCtrlZ && ends_text(bytes.substr(i + 1)))) return false;
    }
    return true;
}

}  // namespace brant
