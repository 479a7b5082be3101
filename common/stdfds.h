// Keeping descriptors 0, 1 and 2 taken, so that no file a program opens lands on one of them.
#pragma once

namespace brant {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Call before any file is
// opened. Returns false when one of them could not be filled.
bool hold_standard_descriptors();

}  // namespace brant
