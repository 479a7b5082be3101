// Checking an object for what a MARS cannot load, and writing it as a load file.
#include "disassembler/loadfile.h"

#include "common/instruction.h"
#include "common/objectfile.h"
#include "common/opcodes.h"

namespace brant {

namespace {

const OpcodeTable kOpcode = make_opcode_table("", "");
const char kModechar[kModeCount] = {'#', '$', '@', '<'};
constexpr std::size_t kStartBytes = kWordBytes;  // the start word
// Output is handed to the stream in blocks of about this size.
constexpr std::size_t kBlock = 1 << 16;

const unsigned char* at(std::string_view object, std::size_t offset) {
    return reinterpret_cast<const unsigned char*>(object.data()) + offset;
}

Record record_at(std::string_view object, std::size_t k) {
    return record_from_bytes(at(object, kStartBytes + k * kRecordBytes));
}

std::size_t record_count(std::string_view object) {
    return object.size() < kStartBytes ? 0 : (object.size() - kStartBytes) / kRecordBytes;
}

}  // namespace

ObjectFault check_object(std::string_view object) {
    ObjectFault f;
    if (object.size() < kStartBytes) {
        f.kind = ObjectFault::start_cut;
        f.value = static_cast<int>(object.size());
        return f;
    }
    std::size_t count = record_count(object);
    for (std::size_t k = 0; k < count; ++k) {
        Record r = record_at(object, k);
        Instruction unused;
        f.record = k;
        switch (to_instruction(r, unused)) {
            case RecordFault::none: continue;
            case RecordFault::opcode: f.kind = ObjectFault::opcode, f.value = r.opcode; return f;
            case RecordFault::amode: f.kind = ObjectFault::amode, f.value = r.modes >> 4; return f;
            case RecordFault::bmode: f.kind = ObjectFault::bmode, f.value = r.modes & 15; return f;
        }
    }
    std::size_t left = (object.size() - kStartBytes) % kRecordBytes;
    if (left != 0) {
        f.kind = ObjectFault::record_cut;
        f.record = count;
        f.value = static_cast<int>(left);
        return f;
    }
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
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    std::string buf = ";redcode\n;name " + shown + "\nORG " +
                      std::to_string(static_cast<int16_t>(combine_word(*at(object, 0), *at(object, 1)))) + "\n";
    std::size_t count = record_count(object);
    for (std::size_t k = 0; k < count; ++k) {
        Instruction in;
        to_instruction(record_at(object, k), in);
        char line[64];
        int n = std::snprintf(line, sizeof line, "%s.%s %c%d, %c%d\n", kOpcode[in.opcode].data(),
                              modifier_name(in.modifier), kModechar[in.amode], in.a, kModechar[in.bmode], in.b);
        buf.append(line, static_cast<std::size_t>(n));
        if (buf.size() >= kBlock) {
            if (std::fwrite(buf.data(), 1, buf.size(), out) != buf.size()) return false;
            buf.clear();
        }
    }
    buf += "END\n";
    return std::fwrite(buf.data(), 1, buf.size(), out) == buf.size();
}

}  // namespace brant
