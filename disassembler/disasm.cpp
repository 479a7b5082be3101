// Decoding records and printing them as hex fields, start mark, mnemonic and operands.
#include "disassembler/disasm.h"

#include <cstring>

#include "common/hexfield.h"
#include "common/objectfile.h"
#include "common/opcodes.h"

namespace brant {

namespace {

const OpcodeTable kOpcode = make_opcode_table("???", "");
const char kModechar[5] = {'#', '$', '@', '<', '?'};

// Output is collected and handed to the stream in blocks of about this size.
constexpr std::size_t kBlock = 1 << 16;

}  // namespace

// Formatted by hand, since this runs twice for every record of the file.
char* putoper(const Disassembler& d, char* p, int mode, int16_t value) {
    if (mode != DIRECT) *p++ = kModechar[mode];
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    if (value < 0) *p++ = '-';
    char digits[8];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (n > 0) *p++ = digits[--n];
    if (mode != IMMEDIATE && d.absolute) {
        static const char kHex[] = "0123456789ABCDEF";
        unsigned target = static_cast<uint16_t>(d.index + value);
        *p++ = ' ';
        *p++ = '=';
        int shift = 12;
        while (shift > 0 && (target >> shift) == 0) shift -= 4;
        for (; shift >= 0; shift -= 4) *p++ = kHex[(target >> shift) & 0xF];
    }
    *p++ = '\t';
    return p;
}

void putline(const Disassembler& d, std::string& out) {
    // The line is built in one buffer and appended once: 24 hex characters, the start mark,
    // the mnemonic between tabs and at most two operands.
    char buf[128];
    char* p = buf;
    p = hexfield(p, static_cast<uint16_t>(d.index), 4, 2);
    p = hexfield(p, static_cast<uint16_t>(d.opcode), 1, 1);
    p = hexfield(p, static_cast<uint16_t>(d.amode), 1, 1, kDash);
    p = hexfield(p, static_cast<uint16_t>(d.avalue), 4, 1);
    p = hexfield(p, static_cast<uint16_t>(d.bmode), 1, 1, kDash);
    p = hexfield(p, static_cast<uint16_t>(d.bvalue), 4, 3);
    if (d.index == d.start) {
        std::memcpy(p, "START:", 6);
        p += 6;
    }
    *p++ = '\t';
    const char* mnemonic = kOpcode[d.opcode].data();
    while (*mnemonic) *p++ = *mnemonic++;
    *p++ = '\t';
    if (d.opcode != DAT && d.opcode != SPL) p = putoper(d, p, d.amode, d.avalue);
    if (d.opcode != JMP) p = putoper(d, p, d.bmode, d.bvalue);
    out.append(buf, static_cast<std::size_t>(p - buf));
}

bool disassemble(Disassembler& d, std::FILE* in, std::FILE* out) {
    std::string buf;
    buf.reserve(kBlock + 256);
    d.start = static_cast<int16_t>(readword(in));
    d.index = 0;
    for (;;) {
        int op = getc_unlocked(in);
        if (op == EOF) break;
        d.opcode = clamp_opcode(op);
        int modes = getc_unlocked(in);
        // A missing modes byte (-1) gives mode 4 for both fields.
        d.amode = clamp_mode(modes < 0 ? -1 : modes >> 4);
        d.bmode = clamp_mode(modes < 0 ? -1 : modes & 15);
        d.avalue = static_cast<int16_t>(readword(in));
        d.bvalue = static_cast<int16_t>(readword(in));
        putline(d, buf);
        buf.push_back('\n');
        d.index = static_cast<int16_t>(d.index + 1);
        if (buf.size() >= kBlock) {
            // Once output is lost there is no point in reading on.
            if (std::fwrite(buf.data(), 1, buf.size(), out) != buf.size()) return false;
            buf.clear();
        }
    }
    return buf.empty() || std::fwrite(buf.data(), 1, buf.size(), out) == buf.size();
}

}  // namespace brant
