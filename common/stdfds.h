// Keeping descriptors 0, 1 and 2 taken, so that no file a program opens lands on one of them.
#pragma once

namespace brant {

// Bit `fd` of a mask of standard descriptors.
constexpr unsigned descriptor_bit(int fd) { return 1u << fd; }

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Call before any file is
// opened. Returns false when one of them could not be filled. When `filled` is given, it gets the
// descriptor_bit of each descriptor that was closed.
bool hold_standard_descriptors(unsigned* filled = nullptr);

}  // namespace brant
