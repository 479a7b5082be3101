// The object image: the start word and the records of the instructions that the second pass
// stored, as the object file will hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/objectfile.h"

namespace brant {

// Largest image: the start word and three words for each of 65536 locations. Past that the
// location counter has wrapped, and further records are not kept. The image starts with the
// start word alone and grows as records are appended, so a small program pays for its own size.
constexpr std::size_t kImageWords = 1 + kRecordWords * 65536;

// The most instructions a program may have: locations are 16-bit, and a further one would wrap.
constexpr unsigned kMaxInstructions = 65535;

struct Image {
    std::vector<uint16_t> program = std::vector<uint16_t>(1, 0);  // word 0: the start word
    std::size_t progptr = 1;  // index of the next free word; only stored records advance it
};

// Appends a record at progptr, while there is room.
inline void append(Image& image, const Record& r) {
    if (image.progptr + kRecordWords > kImageWords) return;
    image.program.resize(image.progptr);  // the image ends at progptr: the record goes on its end
    const auto words = record_words(r);
    image.program.insert(image.program.end(), words.begin(), words.end());
    image.progptr += kRecordWords;
}

// Extends the image with zero words to `words`, for instructions counted but never stored.
inline void pad(Image& image, std::size_t words) {
    if (image.program.size() < words) image.program.resize(words, 0);
}

// Words of the object file for `curloc` counted instructions: the start word and three per
// location, whether or not each was stored (a refused line leaves zeros at the end).
constexpr std::size_t object_words(uint16_t curloc) { return std::size_t(curloc) * kRecordWords + 1; }

}  // namespace brant
