// Object files to programs: the start word, whole records, and the limits of the battle.
#include "mars/battle/loader.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "common/objectfile.h"
#include "mars/engine/rules86.h"

namespace brant {

namespace {

// Makes the program of `code` (`code86` under the '86 rules) with the start word `start_word`,
// unless it holds no instruction, more than `max_length`, or its start lies outside.
bool finish(std::vector<Cell> code, std::vector<Cell> code86, uint16_t start_word, uint32_t max_length, Program& out,
            std::string& error) {
    char text[160];
    const std::size_t length = code.size();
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
    const int16_t start = static_cast<int16_t>(start_word);
    if (start < 0 || static_cast<std::size_t>(start) >= length) {
        std::snprintf(text, sizeof text, "start %d is outside its %zu instructions", start, length);
        error = text;
        return false;
    }
    out.code = std::move(code);
    out.code86 = std::move(code86);
    out.start = static_cast<uint32_t>(start);
    return true;
}

// Reads an object through `r`, at most one record past `max_length`: enough to tell that it is
// too long, so a far longer file is never read whole.
bool load(ObjectReader& r, uint32_t coresize, uint32_t max_length, Program& out, std::string& error) {
    char text[160];
    uint16_t start_word = 0;
    bool whole = read_start(r, start_word);
    std::vector<Cell> code, code86;
    Record rec;
    bool beyond = false;  // a byte follows the record past the longest program allowed
    if (whole) {
        while (code.size() <= max_length && read_record(r, rec)) {
            code.push_back(record_cell(rec, coresize));
            code86.push_back(rules86_cell(rec, coresize));
        }
        if (code.size() > max_length) beyond = read_record(r, rec) || r.tail_size != 0;
    }
    if (int err = read_error(r)) {
        error = std::string("cannot be read: ") + std::strerror(err);
        return false;
    }
    if (beyond) {
        std::snprintf(text, sizeof text, "more than the maximum length of %u instructions (-l)",
                      static_cast<unsigned>(max_length));
        error = text;
        return false;
    }
    const std::size_t size = whole ? kWordBytes + code.size() * kRecordBytes + r.tail_size : r.tail_size;
    if (size == 0) {
        error = "empty file, no start word";
        return false;
    }
    if (size % kWordBytes != 0) {
        std::snprintf(text, sizeof text, "cut short: an odd number of bytes (%zu)", size);
        error = text;
        return false;
    }
    if (r.tail_size != 0) {
        std::snprintf(text, sizeof text, "cut short: the last record has %zu of its %zu words",
                      r.tail_size / kWordBytes, kRecordWords);
        error = text;
        return false;
    }
    return finish(std::move(code), std::move(code86), start_word, max_length, out, error);
}

}  // namespace

bool load_program(const std::string& bytes, uint32_t coresize, uint32_t max_length, Program& out,
                  std::string& error) {
    ObjectReader r = object_reader(bytes);
    return load(r, coresize, max_length, out, error);
}

bool load_program(std::FILE* in, uint32_t coresize, uint32_t max_length, Program& out, std::string& error) {
    ObjectReader r = object_reader(in);
    errno = 0;
    return load(r, coresize, max_length, out, error);
}

bool load_program(const LoadText& text, uint32_t coresize, uint32_t max_length, Program& out, std::string& error) {
    std::vector<Cell> code, code86;
    for (std::size_t i = 0; i < text.instructions.size(); ++i) {
        code.push_back(to_cell(text.instructions[i], coresize));
        code86.push_back(rules86_cell(text.records[i], coresize));
    }
    return finish(std::move(code), std::move(code86), text.start, max_length, out, error);
}

}  // namespace brant
