// Object files to programs: the start word, whole records, and the limits of the battle.
#include "mars/loader.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "common/objectfile.h"
#include "mars/rules86.h"

namespace brant {

namespace {

// Each byte goes through unsigned char because plain char may be signed, and a byte of 0x80 or
// more would then reach combine_word as a negative number. The caller must make sure that at + 1
// is inside the string.
uint16_t word_at(const std::string& bytes, std::size_t at) {
    return combine_word(static_cast<unsigned char>(bytes[at]), static_cast<unsigned char>(bytes[at + 1]));
}

}  // namespace

// Builds the program in a local and moves it into `out` at the end, so a refused file leaves `out`
// as it was and sets only `error`.
bool load_program(const std::string& bytes, uint32_t coresize, uint32_t max_length, Program& out,
                  std::string& error) {
    char text[160];
    if (bytes.empty()) {
        error = "empty file, no start word";
        return false;
    }
    if (bytes.size() % kWordBytes != 0) {
        std::snprintf(text, sizeof text, "cut short: an odd number of bytes (%zu)", bytes.size());
        error = text;
        return false;
    }
    // Cannot wrap: the file is not empty and is a whole number of words, so the start word is
    // there. A file of 10 bytes has a body of 8, one record of 6 and 2 bytes over, reported as 1
    // of 3 words.
    std::size_t body = bytes.size() - kWordBytes;
    if (body % kRecordBytes != 0) {
        std::snprintf(text, sizeof text, "cut short: the last record has %zu of its 3 words",
                      body % kRecordBytes / kWordBytes);
        error = text;
        return false;
    }
    std::size_t length = body / kRecordBytes;
    if (length == 0) {
        error = "holds no instructions";
        return false;
    }
    if (length > max_length) {
        std::snprintf(text, sizeof text, "%zu instructions, more than the maximum length %u (-l)", length,
                      static_cast<unsigned>(max_length));
        error = text;
        return false;
    }
    // Read as signed, so a word of 0x8000 or more turns negative and is refused along with a start
    // at or past the last instruction's end.
    int16_t start = static_cast<int16_t>(word_at(bytes, 0));
    if (start < 0 || static_cast<std::size_t>(start) >= length) {
        std::snprintf(text, sizeof text, "start %d is outside its %zu instructions", start, length);
        error = text;
        return false;
    }
    Program p;
    p.start = static_cast<uint32_t>(start);
    p.code.reserve(length);
    p.code86.reserve(length);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // Both vectors get one cell from each record, so the same index in code and code86 is the same
    // instruction.
    for (std::size_t at = kWordBytes; at < bytes.size(); at += kRecordBytes) {
        const Record r = record_from_bytes(data + at);
        p.code.push_back(record_cell(r, coresize));
        p.code86.push_back(rules86_cell(r, coresize));
    }
    out.code = std::move(p.code);
    out.code86 = std::move(p.code86);
    out.start = p.start;
    return true;
}

bool load_program(std::FILE* in, uint32_t coresize, uint32_t max_length, Program& out, std::string& error) {
    // Never more than one record past the longest program allowed: enough to tell it is too long.
    const std::size_t cap = kWordBytes + kRecordBytes * (static_cast<std::size_t>(max_length) + 1);
    std::string bytes;
    char block[4096];
    std::size_t got;
    // Cleared so that a failed read does not report an error left by an earlier call; if the read
    // sets none, EIO stands in.
    errno = 0;
    while (bytes.size() <= cap && (got = std::fread(block, 1, sizeof block, in)) > 0) bytes.append(block, got);
    if (std::ferror(in)) {
        error = std::string("cannot be read: ") + std::strerror(errno ? errno : EIO);
        return false;
    }
    // With a maximum of 100 the cap is 2 + 6 * 101 = 608 bytes. A file of exactly 101 instructions
    // still goes on to the other overload, which can name its length; a longer one was not read to
    // its end, so the message gives no count.
    if (bytes.size() > cap) {
        char text[160];
        std::snprintf(text, sizeof text, "more than the maximum length of %u instructions (-l)",
                      static_cast<unsigned>(max_length));
        error = text;
        return false;
    }
    return load_program(bytes, coresize, max_length, out, error);
}

}  // namespace brant
