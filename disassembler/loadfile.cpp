// Checking an object for what a MARS cannot load, and writing it as a load file.
#include "disassembler/loadfile.h"

#include "common/instruction.h"
#include "common/objectfile.h"
#include "common/opcodes.h"
#include "disassembler/blockwriter.h"

namespace brant {

namespace {

// Walks an object held in memory, the start word first and then record after record: once to find
// the first thing that bars loading, once to print it as Redcode text. write_loadfile does not
// look at the results of read_start and to_instruction, so check_object must have accepted the
// same bytes beforehand; fault_message words the fault it returns. Output lines gather in a
// BlockWriter on their way to the stream.
const OpcodeTable kLoadFileOpcode = make_opcode_table("", "");

}  // namespace

ObjectFault check_object(std::string_view object) {
    ObjectFault f;
    ObjectReader r = object_reader(object);
    uint16_t start;
    if (!read_start(r, start)) {
        f.kind = ObjectFault::start_cut;
        f.value = static_cast<int>(r.tail_size);
        return f;
    }
    Record rec;
    // The count advances only past whole, valid records, so after the loop it is the index of a
    // cut one: 11 bytes are the start word, record 0 and 3 bytes of record 1.
    for (f.record = 0; read_record(r, rec); ++f.record) {
        Instruction unused;
        switch (to_instruction(rec, unused)) {
            case RecordFault::none: continue;
            case RecordFault::opcode: f.kind = ObjectFault::opcode, f.value = rec.opcode; return f;
            case RecordFault::amode: f.kind = ObjectFault::amode, f.value = record_amode(rec); return f;
            case RecordFault::bmode: f.kind = ObjectFault::bmode, f.value = record_bmode(rec); return f;
        }
    }
    if (r.tail_size != 0) {
        f.kind = ObjectFault::record_cut;
        f.value = static_cast<int>(r.tail_size);
        return f;
    }
    // A fresh value, since f.record has by now counted up to the number of records.
    return ObjectFault{};
}

std::string fault_message(const ObjectFault& fault, const std::string& name) {
    const std::string head = "Error in " + name + " - ";
    const std::string record = "record " + std::to_string(fault.record);
    const std::string value = std::to_string(fault.value);
    switch (fault.kind) {
        case ObjectFault::none: break;
        case ObjectFault::start_cut: return head + "the start word is cut short!\n";
        case ObjectFault::record_cut:
            return head + record + " is cut short, " + value + " of " + std::to_string(kRecordBytes) + " bytes!\n";
        case ObjectFault::opcode: return head + record + ": opcode " + value + " is no instruction!\n";
        case ObjectFault::amode: return head + record + ": A mode " + value + " is no addressing mode!\n";
        case ObjectFault::bmode: return head + record + ": B mode " + value + " is no addressing mode!\n";
    }
    return {};
}

bool write_loadfile(std::string_view object, const std::string& name, std::FILE* out) {
    // A name is one line of the load file: control characters in it (a newline in a file name)
    // become question marks.
    std::string shown = name;
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and the letters
    // of a UTF-8 name would become question marks.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    ObjectReader r = object_reader(object);
    uint16_t start = 0;
    read_start(r, start);
    BlockWriter w = block_writer(out);
    // The start word is printed signed, so 0xFFFF gives "ORG -1".
    w.text = ";redcode\n;name " + shown + "\n;assert 1\nORG " + std::to_string(static_cast<int16_t>(start)) + "\n";
    Record rec;
    while (read_record(r, rec)) {
        Instruction in;
        to_instruction(rec, in);
        char line[64];
        int n = std::snprintf(line, sizeof line, "%s.%s %c%d, %c%d\n", kLoadFileOpcode[in.opcode].data(),
                              modifier_name(in.modifier), kModeChars[in.amode], in.a, kModeChars[in.bmode], in.b);
        w.text.append(line, static_cast<std::size_t>(n));
        if (!spill(w)) return false;
    }
    w.text += "END\n";
    // Text still held goes out here, so a write can fail as late as this and the result must reach
    // the caller.
    return flush_block(w);
}

}  // namespace brant
