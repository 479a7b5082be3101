// An object file written as a load file: resolved Redcode, one instruction a line, that a MARS reads.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace brant {

// What keeps an object from being written as a load file.
struct ObjectFault {
    enum Kind { none, start_cut, record_cut, opcode, amode, bmode };
    Kind kind = none;
    std::size_t record = 0;  // the record at fault, counted from 0
    int value = 0;           // the opcode or mode out of range, or the bytes left of a cut record

    explicit operator bool() const { return kind != none; }
};

// The first fault of an object held whole in `object`, in file order: a start word cut short,
// a record whose opcode is above 9 or whose A or B mode is above 3, a last record cut short.
ObjectFault check_object(std::string_view object);

// The message for a fault of the object file `name`, with its newline.
std::string fault_message(const ObjectFault& fault, const std::string& name);

// Writes a faultless object as a load file named `name`: ";redcode", ";name", ORG with the
// start word, one line per record as its full instruction, then END. Returns false when a
// write to `out` failed.
bool write_loadfile(std::string_view object, const std::string& name, std::FILE* out);

}  // namespace brant
