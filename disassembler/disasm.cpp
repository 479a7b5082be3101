// Decoding records and printing them as hex fields, start mark, mnemonic and operands.
#include "disassembler/disasm.h"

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

void putoper(const Disassembler& d, std::string& out, int mode, int16_t value) {
    char buf[32];
    if (mode != DIRECT) out.push_back(kModechar[mode]);
    int n = std::snprintf(buf, sizeof buf, "%d", value);
    out.append(buf, n);
    if (mode != IMMEDIATE && d.absolute) {
        n = std::snprintf(buf, sizeof buf, " =%X", static_cast<unsigned>(static_cast<uint16_t>(d.index + value)));
        out.append(buf, n);
    }
    out.push_back('\t');
}

void putline(const Disassembler& d, std::string& out) {
    hexfield(out, static_cast<uint16_t>(d.index), 4, 2);
    hexfield(out, static_cast<uint16_t>(d.opcode), 1, 1);
    hexfield(out, static_cast<uint16_t>(d.amode), 1, 101);
    hexfield(out, static_cast<uint16_t>(d.avalue), 4, 1);
    hexfield(out, static_cast<uint16_t>(d.bmode), 1, 101);
    hexfield(out, static_cast<uint16_t>(d.bvalue), 4, 3);
    if (d.index == d.start) out += "START:";
    out.push_back('\t');
    out += kOpcode[d.opcode].data();
    out.push_back('\t');
    if (d.opcode != DAT && d.opcode != SPL) putoper(d, out, d.amode, d.avalue);
    if (d.opcode != JMP) putoper(d, out, d.bmode, d.bvalue);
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
