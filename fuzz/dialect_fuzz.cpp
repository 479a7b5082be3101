// Fuzz target: the assembler of the hills' dialect over arbitrary text, for settings that the
// input's first byte chooses, with checks that it ends (the expansion bounds hold), that what it
// refuses it refuses with an error, that every report names a line of the text, and that what it
// assembles has its fields reduced to the core and prints in both forms.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/instruction.h"
#include "dialect/assemble.h"
#include "dialect/listing.h"
#include "fuzzcheck.h"

namespace {

namespace d = brant::dialect;

d::Settings settings_for(unsigned char choice) {
    d::Settings s;
    static constexpr long kCores[] = {8000, 80, 800, 55440, 7, 1, 65535, 8192};
    s.core_size = kCores[choice & 7];
    s.max_length = (choice & 8) ? 5 : 200;
    s.icws88 = (choice & 16) != 0;
    s.warriors = 1 + ((choice >> 5) & 3);
    s.rounds = (choice & 128) ? 0 : 1;
    return s;
}

void check(std::string_view text, const d::Settings& s) {
    const d::Assembly a = d::assemble(text, s);
    long lines = 1;
    for (char c : text) lines += c == '\n';
    bool error = false;
    for (const d::Report& r : a.reports) {
        FUZZ_CHECK(r.line >= 0 && r.line <= lines, "report on line %ld of %ld: %s", r.line, lines, r.text.c_str());
        FUZZ_CHECK(!r.text.empty(), "a report without text");
        error |= r.severity == d::Severity::error;
    }
    FUZZ_CHECK(a.ok != error, "ok %d with an error %d", a.ok, error);
    if (!a.ok) {
        FUZZ_CHECK(a.program.instructions.empty(), "a refused program keeps %zu instructions",
                   a.program.instructions.size());
        return;
    }
    const d::Program& p = a.program;
    FUZZ_CHECK(static_cast<long>(p.instructions.size()) <= s.max_length, "%zu instructions over MAXLENGTH %ld",
               p.instructions.size(), s.max_length);
    FUZZ_CHECK(p.traced.size() == p.instructions.size(), "traced marks %zu for %zu", p.traced.size(),
               p.instructions.size());
    FUZZ_CHECK(p.start >= 0 && p.start < s.core_size, "start %ld", p.start);
    for (const brant::Instruction& in : p.instructions) {
        FUZZ_CHECK(in.opcode < brant::kMarsOpcodeCount && in.amode < brant::kMarsModeCount &&
                       in.bmode < brant::kMarsModeCount && static_cast<int>(in.modifier) < brant::kModifierCount,
                   "instruction out of range");
        for (const long v : {static_cast<long>(in.a), static_cast<long>(in.b)})
            FUZZ_CHECK(2 * v > -s.core_size && v <= s.core_size / 2, "field %ld outside (-%ld/2, %ld/2]", v,
                       s.core_size, s.core_size);
        if (s.icws88)
            FUZZ_CHECK(in.opcode < brant::kInstructionCount || in.opcode == brant::SLT, "'88 program with opcode %d",
                       in.opcode);
    }
    const std::string listed = d::listing(p, s);
    const std::string loaded = d::load_text(p, s);
    FUZZ_CHECK(listed.rfind("Program \"", 0) == 0, "listing begins otherwise");
    const std::string_view end = "       END\n";
    FUZZ_CHECK(loaded.size() >= end.size() && loaded.compare(loaded.size() - end.size(), end.size(), end) == 0,
               "load file ends otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    check(text, settings_for(data[0]));
    return 0;
}
