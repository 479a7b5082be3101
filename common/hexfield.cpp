// The hex field rule shared by the listing and the disassembler.
#include "common/hexfield.h"

namespace brant {

unsigned hexfield(std::string& out, uint16_t value, unsigned digits, unsigned filler) {
    const bool dashes = filler > kDashFiller;
    const unsigned count = dashes ? filler - kDashFiller : filler;
    // One resize makes the room; the field is then written into it.
    std::size_t at = out.size();
    out.resize(at + digits + count);
    hexfield(out.data() + at, value, digits, count, dashes ? kDash : kBlank);
    return digits + filler;
}

}  // namespace brant
