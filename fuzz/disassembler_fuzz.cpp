// Fuzz target: the disassembler on arbitrary object bytes, compared line by line with a plain
// model of the object file layout; and the load-file writer, which refuses or writes them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "disassembler/disasm.h"
#include "disassembler/loadfile.h"
#include "fuzzcheck.h"

namespace {

const char* const kMnemonic[11] = {"DAT", "MOV", "ADD", "SUB", "JMP", "JMZ", "JMN", "DJN", "CMP", "SPL", "???"};
const char kModeChar[5] = {'#', '$', '@', '<', '?'};

// Byte `i` of the file, or -1 past its end.
int byte_at(const uint8_t* data, std::size_t size, std::size_t i) { return i < size ? data[i] : -1; }

// A little-endian word whose missing bytes count as -1, summed in 16 bits.
uint16_t word_at(const uint8_t* data, std::size_t size, std::size_t i) {
    return static_cast<uint16_t>(byte_at(data, size, i) + byte_at(data, size, i + 1) * 256);
}

std::string hex(unsigned value, int digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (int k = digits - 1; k >= 0; --k) s.push_back(kDigits[(value >> (4 * k)) & 0xF]);
    return s;
}

std::string operand(int mode, int16_t value, uint16_t index, bool absolute) {
    std::string s;
    if (mode != 1) s.push_back(kModeChar[mode]);
    s += std::to_string(value);
    if (mode != 0 && absolute) s += " =" + fuzzcheck::format("%X", static_cast<unsigned>(uint16_t(index + value)));
    s.push_back('\t');
    return s;
}

// What the disassembler should print for these bytes.
std::string expected_output(const uint8_t* data, std::size_t size, bool absolute) {
    std::string out;
    int16_t start = static_cast<int16_t>(word_at(data, size, 0));
    uint16_t index = 0;
    for (std::size_t at = 2; at < size; at += 6, ++index) {
        int op = data[at];
        if (op > 9) op = 10;
        int modes = byte_at(data, size, at + 1);
        int amode = modes < 0 ? 4 : modes >> 4;
        int bmode = modes < 0 ? 4 : modes & 15;
        if (amode > 3) amode = 4;
        if (bmode > 3) bmode = 4;
        uint16_t avalue = word_at(data, size, at + 2);
        uint16_t bvalue = word_at(data, size, at + 4);
        out += hex(index, 4) + "  " + hex(op, 1) + " " + hex(amode, 1) + "-" + hex(avalue, 4) + " " + hex(bmode, 1) +
               "-" + hex(bvalue, 4) + "   ";
        if (int16_t(index) == start) out += "START:";
        out += std::string("\t") + kMnemonic[op] + "\t";
        if (op != 0 && op != 9) out += operand(amode, int16_t(avalue), index, absolute);
        if (op != 4) out += operand(bmode, int16_t(bvalue), index, absolute);
        out.push_back('\n');
    }
    return out;
}

void check(const uint8_t* data, std::size_t size, bool absolute) {
    fuzzcheck::MemIn in(data, size);
    fuzzcheck::MemOut out;
    brant::Disassembler d;
    d.absolute = absolute;
    bool written = brant::disassemble(d, in.file(), out.file());
    FUZZ_CHECK(written, "disassemble reported a failed write to a memory stream");
    std::string got = out.take();

    // One line for every record begun: a record begins at each opcode byte present.
    std::size_t records = size <= 2 ? 0 : (size - 2 + 5) / 6;
    std::string rest;
    std::size_t lines = fuzzcheck::split_lines(got, &rest).size();
    FUZZ_CHECK(rest.empty(), "output does not end with a newline");
    FUZZ_CHECK(lines == records, "%zu bytes gave %zu lines, expected %zu", size, lines, records);

    std::string want = expected_output(data, size, absolute);
    if (got != want) {
        std::size_t i = 0;
        while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
        std::size_t line_start = want.rfind('\n', i == 0 ? 0 : i - 1);
        line_start = line_start == std::string::npos ? 0 : line_start + 1;
        fuzzcheck::fail("output differs from the model at byte %zu (absolute %d)\n got: %s\nwant: %s", i,
                        int(absolute), got.substr(line_start, 80).c_str(), want.substr(line_start, 80).c_str());
    }
}

// A load file is refused exactly when the bytes hold no whole start word, a record out of range or
// a cut record; otherwise it has a line for each record and five more (;redcode, ;name, ;assert, ORG, END).
void check_loadfile(const uint8_t* data, std::size_t size) {
    std::string_view object(reinterpret_cast<const char*>(data), size);
    bool loadable = size >= 2 && (size - 2) % 6 == 0;
    for (std::size_t at = 2; loadable && at + 6 <= size; at += 6)
        loadable = data[at] <= 9 && (data[at + 1] >> 4) <= 3 && (data[at + 1] & 15) <= 3;
    brant::ObjectFault fault = brant::check_object(object);
    FUZZ_CHECK(!fault == loadable, "%zu bytes: fault %d, expected %s", size, int(fault.kind),
               loadable ? "none" : "one");
    if (fault) {
        FUZZ_CHECK(!brant::fault_message(fault, "f").empty(), "a fault without a message");
        return;
    }
    fuzzcheck::MemOut out;
    FUZZ_CHECK(brant::write_loadfile(object, "f", out.file()), "write_loadfile failed on a memory stream");
    std::string rest;
    std::size_t lines = fuzzcheck::split_lines(out.take(), &rest).size();
    FUZZ_CHECK(rest.empty() && lines == (size - 2) / 6 + 5, "%zu bytes gave %zu load-file lines", size, lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    check(data, size, false);
    check(data, size, true);
    check_loadfile(data, size);
    return 0;
}
