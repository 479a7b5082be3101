// Decoding records and printing them as hex fields, start mark, mnemonic and operands.
#include "disassembler/disasm.h"

#include <cstring>

#include "common/hexfield.h"
#include "disassembler/blockwriter.h"
#include "common/objectfile.h"
#include "common/opcodes.h"

namespace brant {

namespace {

const OpcodeTable kOpcode = make_opcode_table("???", "");
// The mode characters, and '?' for a mode field above 3 (clamped to 4).
constexpr char kModechar[kModeCount + 1] = {kModeChars[0], kModeChars[1], kModeChars[2], kModeChars[3], '?'};

// The fields of a whole record, clamped as the listing shows them.
void take_record(Disassembler& d, const Record& r) {
    d.opcode = clamp_opcode(r.opcode);
    d.amode = clamp_mode(record_amode(r));
    d.bmode = clamp_mode(record_bmode(r));
    d.avalue = static_cast<int16_t>(r.a);
    d.bvalue = static_cast<int16_t>(r.b);
}

// The byte `i` of what a file cut short left, or -1 past its end: the listing reads the missing
// bytes of a last word or record as -1, so a word cut after its low byte has FF in its high byte
// and a word with both bytes missing is FEFF.
int tail_byte(const ObjectReader& r, std::size_t i) { return i < r.tail_size ? r.tail[i] : -1; }

// The fields of a record cut short (at least its opcode byte is there).
void take_tail(Disassembler& d, const ObjectReader& r) {
    d.opcode = clamp_opcode(tail_byte(r, 0));
    int modes = tail_byte(r, 1);
    // A missing modes byte gives mode 4 for both fields.
    d.amode = clamp_mode(modes < 0 ? -1 : modes >> 4);
    d.bmode = clamp_mode(modes < 0 ? -1 : modes & 15);
    d.avalue = static_cast<int16_t>(combine_word(tail_byte(r, 2), tail_byte(r, 3)));
    d.bvalue = static_cast<int16_t>(combine_word(tail_byte(r, 4), tail_byte(r, 5)));
}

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
    if (shows_a(d.opcode)) p = putoper(d, p, d.amode, d.avalue);
    if (shows_b(d.opcode)) p = putoper(d, p, d.bmode, d.bvalue);
    out.append(buf, static_cast<std::size_t>(p - buf));
}

bool disassemble(Disassembler& d, std::FILE* in, std::FILE* out) {
    BlockWriter w = block_writer(out);
    ObjectReader r = object_reader(in);
    uint16_t start;
    bool whole = read_start(r, start);
    d.start = static_cast<int16_t>(whole ? start : combine_word(tail_byte(r, 0), tail_byte(r, 1)));
    d.index = 0;
    if (!whole) return true;  // no record follows a start word cut short
    Record rec;
    for (bool more = true; more;) {
        if (read_record(r, rec)) {
            take_record(d, rec);
        } else if (r.tail_size > 0) {
            take_tail(d, r);
            more = false;
        } else {
            break;
        }
        putline(d, w.text);
        w.text.push_back('\n');
        d.index = static_cast<int16_t>(d.index + 1);
        if (!spill(w)) return false;
    }
    return flush_block(w);
}

}  // namespace brant
