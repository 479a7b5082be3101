// The disassembler's core: an object file read from a stream, printed as Redcode text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace brant {

// One run's state: the option, the start word and the record being shown.
struct Disassembler {
    bool absolute = false;  // show the target location of every operand that is not immediate
    int16_t start = 0;      // the start word
    int16_t index = 0;      // record index, which is also its location
    int opcode = 0;         // 0..10 after clamping
    int amode = 0, bmode = 0;  // 0..4 after clamping
    int16_t avalue = 0, bvalue = 0;
};

// Writes one operand and a tab at `p` and returns the end: its mode character unless direct,
// its signed value and, with the option on and a mode other than immediate, " =" and its
// target in hex. Writes at most 14 characters.
char* putoper(const Disassembler& d, char* p, int mode, int16_t value);

// Appends the line of the current record, without its newline.
void putline(const Disassembler& d, std::string& out);

// Prints every record of `in` on `out`, one line each, after reading the start word; a last
// record cut short is shown with its missing bytes read as -1. Reads through the stream's own
// buffer (an ObjectReader) and hands the text to `out` in blocks of 64 KiB, so memory stays the
// same whatever the size of the file. Returns false, having stopped, when a write to `out` failed.
bool disassemble(Disassembler& d, std::FILE* in, std::FILE* out);

}  // namespace brant
