// Reading and writing object words in the file's byte order.
#include "common/objectfile.h"

#include <vector>

namespace brant {

uint16_t readword(std::FILE* in) {
    int low = getc_unlocked(in);
    int high = getc_unlocked(in);
    return combine_word(low, high);
}

bool write_words(std::FILE* out, const uint16_t* words, std::size_t count) {
    std::vector<unsigned char> bytes(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<unsigned char>(words[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(words[i] >> 8);
    }
    return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

}  // namespace brant
