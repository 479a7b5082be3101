// Fuzz target: the loader's text path (load_for_battle on a program of the hills' dialect) over
// arbitrary text, under both rules, with checks that a refusal says why, that the '86 rules accept
// only what the '88 rules accept, and that what is loaded, written again as brantd -l writes it,
// loads back into the same records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/instruction.h"
#include "common/objectfile.h"
#include "disassembler/loadfile.h"
#include "fuzzcheck.h"
#include "mars/api/sources.h"
#include "mars/battle/loader.h"
#include "mars/engine/rules86.h"
#include "mars/engine/rules88.h"

namespace {

bool same_record(const brant::Record& x, const brant::Record& y) {
    return x.opcode == y.opcode && x.modes == y.modes && x.a == y.a && x.b == y.b;
}

// Loads `text` under `rules`; on a refusal checks its reason.
bool load(std::string_view text, const brant::RuleSet& rules, brant::LoadedProgram& out) {
    brant::Settings s;
    s.rules = &rules;
    // The same settings under either rules, so that a text reads the same constants (MAXPROCESSES
    // is the rules' task limit when none is given).
    s.task_limit = 8000;
    std::string error;
    if (brant::load_for_battle(brant::ProgramForm::dialect, std::string(text), "fuzz", s, brant::TextTerms{}, out, error))
        return true;
    FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos, "reason \"%s\"", error.c_str());
    return false;
}

void check(std::string_view text) {
    brant::LoadedProgram p88, p86;
    const bool ok88 = load(text, brant::kRules88, p88);
    const bool ok86 = load(text, brant::kRules86, p86);
    FUZZ_CHECK(!ok86 || ok88, "loaded under the '86 rules, refused under the '88");
    if (!ok88) return;
    // The '88 rules run SLT in the '94 loop: a program that holds it has no records.
    bool slt = false;
    for (const brant::Instruction& in : p88.instructions) slt = slt || in.opcode == brant::SLT;
    FUZZ_CHECK((slt ? p88.records.empty() : p88.records.size() == p88.instructions.size()) &&
                   p88.start < p88.instructions.size(),
               "%zu records for %zu instructions, start %u", p88.records.size(), p88.instructions.size(), p88.start);
    if (slt) {
        FUZZ_CHECK(!ok86, "SLT loaded under the '86 rules");
        return;
    }
    for (std::size_t i = 0; i < p88.instructions.size(); ++i) {
        const brant::Instruction& in = p88.instructions[i];
        FUZZ_CHECK(in.opcode < brant::kInstructionCount && in.amode < brant::kModeCount &&
                       in.bmode < brant::kModeCount && static_cast<int>(in.modifier) < brant::kModifierCount,
                   "instruction %zu out of range", i);
        FUZZ_CHECK(same_record(p88.records[i], brant::record_of(in)), "record %zu is not its instruction's", i);
        if (ok86) FUZZ_CHECK(p86.instructions[i] == in, "instruction %zu loaded otherwise under the '86 rules", i);
    }

    // The records as an object, written as a load file and loaded again under the '86 rules: the same records.
    std::string object;
    brant::append_word(object, static_cast<uint16_t>(p88.start));
    for (const brant::Record& rec : p88.records) brant::append_record(object, rec);
    fuzzcheck::MemOut written;
    FUZZ_CHECK(brant::write_loadfile(object, "fuzz", written.file()), "the load file was not written");
    const std::string again = written.take();
    brant::LoadedProgram back;
    FUZZ_CHECK(load(again, brant::kRules86, back), "brantd's load file refused:\n%s", again.c_str());
    FUZZ_CHECK(back.start == p88.start && back.records.size() == p88.records.size(), "loaded back otherwise");
    for (std::size_t i = 0; i < back.records.size(); ++i)
        FUZZ_CHECK(brant::rules86_cell(back.records[i], 8000) == brant::rules86_cell(p88.records[i], 8000),
                   "record %zu loaded back otherwise", i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    check(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
