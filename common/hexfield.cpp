// The hex field rule shared by the listing and the disassembler.
#include "common/hexfield.h"

namespace brant {

unsigned hexfield(std::string& out, uint16_t value, unsigned digits, unsigned filler) {
    // One resize makes the room; the field is then written into it.
    std::size_t at = out.size();
    out.resize(at + digits + (filler > 100 ? filler - 100 : filler));
    hexfield(out.data() + at, value, digits, filler);
    return digits + filler;
}

}  // namespace brant
