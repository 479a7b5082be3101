// The object image: the start word and the records of the instructions that the second pass
// stored, as the object file will hold them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brant {

// Room of the image: the start word and three words for each of 65536 locations. Past that the
// location counter has wrapped, and further records are not kept.
constexpr std::size_t kImageWords = 1 + 3 * 65536;

// The most instructions a program may have: locations are 16-bit, and a further one would wrap.
constexpr unsigned kMaxInstructions = 65535;

// One record: word 0 (opcode and modes), the A value and the B value.
using Record3 = std::array<uint16_t, 3>;

struct Image {
    std::vector<uint16_t> program = std::vector<uint16_t>(kImageWords, 0);  // word 0: the start word
    std::size_t progptr = 1;  // index of the next free word; only stored records advance it
};

// Appends a record at progptr, while there is room.
inline void append(Image& image, const Record3& r) {
    if (image.progptr + 3 > image.program.size()) return;
    for (uint16_t w : r) image.program[image.progptr++] = w;
}

// Words of the object file for `curloc` counted instructions: the start word and three per
// location, whether or not each was stored (a refused line leaves zeros at the end).
constexpr std::size_t object_words(uint16_t curloc) { return std::size_t(curloc) * 3 + 1; }

}  // namespace brant
