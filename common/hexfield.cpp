// The hex field rule shared by the listing and the disassembler.
#include "common/hexfield.h"

namespace brant {

unsigned hexfield(std::string& out, uint16_t value, unsigned digits, unsigned filler) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (unsigned k = digits; k-- > 0;) {
        // Positions past the fourth hold only zeros in a 16-bit value.
        out.push_back(k < 4 ? kDigits[(value >> (4 * k)) & 0xF] : '0');
    }
    if (filler > 100)
        out.append(filler - 100, '-');
    else
        out.append(filler, ' ');
    return digits + filler;
}

}  // namespace brant
