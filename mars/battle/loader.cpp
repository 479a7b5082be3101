// Object files and text programs' code read to programs: the start word, whole records and the maximum
// length; and the cells a rule set makes of a program.
#include "mars/battle/loader.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "common/objectfile.h"
#include "mars/engine/rules88.h"
#include "mars/engine/rules94.h"

namespace brant {

namespace {

// Makes the program of `records` (with `instructions`, none or one per record; or `instructions`
// alone, which no record holds) and the start word
// `start_word`, unless it holds no instruction, more than `max_length`, or its start lies outside.
bool finish(std::vector<Record> records, std::vector<Instruction> instructions, uint16_t start_word,
            uint32_t max_length, LoadedProgram& out, std::string& error) {
    char text[160];
    // A program of '94 instructions has no records: its instructions are its length.
    const std::size_t length = records.empty() ? instructions.size() : records.size();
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
    out.records = std::move(records);
    out.instructions = std::move(instructions);
    out.start = static_cast<uint32_t>(start);
    return true;
}

// Reads an object through `reader`, at most one record past `max_length`: enough to tell that it
// is too long, so a far longer file is never read whole.
bool load(ObjectReader& reader, uint32_t max_length, LoadedProgram& out, std::string& error) {
    char text[160];
    uint16_t start_word = 0;
    bool whole = read_start(reader, start_word);
    std::vector<Record> records;
    Record record;
    bool beyond = false;  // a byte follows the record past the longest program allowed
    if (whole) {
        while (records.size() <= max_length && read_record(reader, record)) records.push_back(record);
        if (records.size() > max_length) beyond = read_record(reader, record) || reader.tail_size != 0;
    }
    if (int err = read_error(reader)) {
        error = std::string("cannot be read: ") + std::strerror(err);
        return false;
    }
    if (beyond) {
        std::snprintf(text, sizeof text, "more than the maximum length of %u instructions (-l)",
                      static_cast<unsigned>(max_length));
        error = text;
        return false;
    }
    const std::size_t size = whole ? kWordBytes + records.size() * kRecordBytes + reader.tail_size : reader.tail_size;
    if (size == 0) {
        error = "empty file, no start word";
        return false;
    }
    if (size % kWordBytes != 0) {
        std::snprintf(text, sizeof text, "cut short: an odd number of bytes (%zu)", size);
        error = text;
        return false;
    }
    if (reader.tail_size != 0) {
        std::snprintf(text, sizeof text, "cut short: the last record has %zu of its %zu words",
                      reader.tail_size / kWordBytes, kRecordWords);
        error = text;
        return false;
    }
    return finish(std::move(records), {}, start_word, max_length, out, error);
}

}  // namespace

bool load_program(const std::string& bytes, uint32_t max_length, LoadedProgram& out, std::string& error) {
    ObjectReader reader = object_reader(bytes);
    return load(reader, max_length, out, error);
}

bool load_program(std::FILE* in, uint32_t max_length, LoadedProgram& out, std::string& error) {
    ObjectReader reader = object_reader(in);
    errno = 0;
    return load(reader, max_length, out, error);
}

bool load_program(const ProgramCode& code, uint32_t max_length, LoadedProgram& out, std::string& error) {
    return finish(code.records, code.instructions, code.start, max_length, out, error);
}

std::vector<Cell> program_cells(const LoadedProgram& p, const RuleSet& rules, uint32_t coresize) {
    std::vector<Cell> cells;
    program_cells(p, rules, coresize, cells);
    return cells;
}

void program_cells(const LoadedProgram& p, const RuleSet& rules, uint32_t coresize, std::vector<Cell>& cells) {
    cells.clear();
    if (!p.instructions.empty() && rules.instruction_to_cell) {
        for (const Instruction& in : p.instructions) cells.push_back(rules.instruction_to_cell(in, coresize));
    } else {
        for (const Record& record : p.records) cells.push_back(rules.record_to_cell(record, coresize));
    }
}

std::size_t program_length(const LoadedProgram& p) {
    return p.records.empty() ? p.instructions.size() : p.records.size();
}

bool runs_under_rules88(const LoadedProgram& p) {
    for (const Instruction& in : p.instructions)
        if (!runs_under_rules88(in)) return false;
    return true;
}

bool holds_opcode(const LoadedProgram& p, int opcode) {
    for (const Instruction& in : p.instructions)
        if (in.opcode == opcode) return true;
    return false;
}

const RuleSet& rules_of_battle(const RuleSet& rules, std::span<const LoadedProgram* const> programs) {
    // SLT is an '88 instruction that the '88 loop does not hold: the '94 loop runs it as the '88
    // rules say, the same engine for both as in the reference simulator.
    if (&rules == &kRules88) {
        for (const LoadedProgram* p : programs)
            if (holds_opcode(*p, SLT)) return kRules94;
        return rules;
    }
    if (&rules != &kRules94) return rules;
    for (const LoadedProgram* p : programs)
        if (!runs_under_rules88(*p)) return rules;
    return kRules88;
}

}  // namespace brant
