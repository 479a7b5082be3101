// The test that tells a text from an object file.
#include "common/textsample.h"

namespace brant {

namespace {

constexpr unsigned char kCtrlZ = 0x1A;

}  // namespace

bool looks_like_text(std::string_view bytes) {
    if (bytes.empty()) return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        bool printable = (c >= 0x20 && c < 0x7F) || c >= 0x80;  // letters of 8-bit encodings and UTF-8 too
        bool blank = c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
        if (!printable && !blank && !(c == kCtrlZ && i + 1 == bytes.size())) return false;
    }
    return true;
}

}  // namespace brant
