// Fuzz target: the load-file reader over arbitrary text, under both rules, with checks that a
// refusal names a line of the text, that the '86 rules accept only what the '88 rules accept, and
// that what is read, written again as brantd -l writes it, reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/instruction.h"
#include "common/objectfile.h"
#include "disassembler/loadfile.h"
#include "fuzzcheck.h"
#include "mars/battle/loader.h"
#include "mars/battle/loadtext.h"
#include "mars/engine/rules86.h"
#include "mars/engine/rules88.h"

namespace {

bool same_record(const brant::Record& x, const brant::Record& y) {
    return x.opcode == y.opcode && x.modes == y.modes && x.a == y.a && x.b == y.b;
}

bool same_text(const brant::LoadText& x, const brant::LoadText& y) {
    if (x.start != y.start || x.instructions != y.instructions || x.records.size() != y.records.size()) return false;
    for (std::size_t i = 0; i < x.records.size(); ++i)
        if (!same_record(x.records[i], y.records[i])) return false;
    return true;
}

// Reads `text`; on a refusal checks its line and reason.
bool read(std::string_view text, const brant::RuleSet& rules, brant::LoadText& out) {
    brant::LoadTextError error;
    if (brant::read_load_text(text, rules, out, error)) return true;
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    FUZZ_CHECK(error.line >= 1 && error.line <= lines, "refused on line %zu of %zu", error.line, lines);
    FUZZ_CHECK(!error.reason.empty() && error.reason.find('\n') == std::string::npos, "reason \"%s\"",
               error.reason.c_str());
    return false;
}

void check(std::string_view text) {
    brant::LoadText r88, r86;
    const bool ok88 = read(text, brant::kRules88, r88);
    const bool ok86 = read(text, brant::kRules86, r86);
    FUZZ_CHECK(!ok86 || ok88, "read under the '86 rules, refused under the '88");
    if (!ok88) return;
    FUZZ_CHECK(r88.records.size() == r88.instructions.size(), "%zu records for %zu instructions", r88.records.size(),
               r88.instructions.size());
    if (ok86) FUZZ_CHECK(same_text(r86, r88), "read otherwise under the '86 rules");
    for (std::size_t i = 0; i < r88.instructions.size(); ++i) {
        const brant::Instruction& in = r88.instructions[i];
        FUZZ_CHECK(in.opcode < brant::kInstructionCount && in.amode < brant::kModeCount &&
                       in.bmode < brant::kModeCount && static_cast<int>(in.modifier) < brant::kModifierCount,
                   "instruction %zu out of range", i);
        FUZZ_CHECK(same_record(r88.records[i], brant::record_of(in)), "record %zu is not its instruction's", i);
    }

    // The records as an object, written as a load file and read again under the '86 rules: the same records.
    std::string object;
    brant::append_word(object, r88.start);
    for (const brant::Record& rec : r88.records) brant::append_record(object, rec);
    fuzzcheck::MemOut written;
    FUZZ_CHECK(brant::write_loadfile(object, "fuzz", written.file()), "the load file was not written");
    const std::string again = written.take();
    brant::LoadText back;
    FUZZ_CHECK(read(again, brant::kRules86, back), "brantd's load file refused:\n%s", again.c_str());
    FUZZ_CHECK(back.start == r88.start && back.records.size() == r88.records.size(), "read back otherwise");
    for (std::size_t i = 0; i < back.records.size(); ++i)
        FUZZ_CHECK(same_record(back.records[i], r88.records[i]), "record %zu read back otherwise", i);

    // The loader takes what was read, or refuses it with a reason.
    brant::LoadedProgram program;
    std::string error;
    if (brant::load_program(r88, 100, program, error)) {
        const std::size_t cells88 = brant::program_cells(program, brant::kRules88, 8000).size();
        const std::size_t cells86 = brant::program_cells(program, brant::kRules86, 8000).size();
        FUZZ_CHECK(cells88 == r88.instructions.size() && cells86 == cells88 && program.start < cells88,
                   "loaded %zu cells of %zu instructions, start %u", cells88, r88.instructions.size(), program.start);
    } else {
        FUZZ_CHECK(!error.empty(), "refused without a reason");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    check(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
