// Programs as data: instructions made from their names or read from text, a program made of them,
// what any program holds, and its load text as the hills' reference MARS writes it.
#include <cctype>
#include <cstring>

#include "common/ascii.h"
#include "common/opcodes.h"
#include "dialect/assemble.h"
#include "dialect/listing.h"
#include "dialect/report.h"
#include "mars/api/brant.h"
#include "mars/api/loading.h"
#include "mars/api/sources.h"
#include "mars/engine/rules94.h"
#include "mars/engine/rules88.h"

namespace brant::api {

namespace {

// The number of the name `word` among `count` names given by `name_of`, in any case; -1 when none.
template <class NameOf>
int named(const std::string& word, int count, NameOf name_of) {
    for (int i = 0; i < count; ++i)
        if (upper_case(word) == name_of(i)) return i;
    return -1;
}

int mode_named(const std::string& mode) {
    if (mode.size() != 1) return -1;
    const char* at = std::strchr(kMarsModeChars, mode[0]);
    return at && *at ? static_cast<int>(at - kMarsModeChars) : -1;
}

// The program as the dialect's load_text takes it.
dialect::Program dialect_program(const ProgramFields& f, const std::string& name) {
    dialect::Program d;
    d.instructions = f.instructions;
    d.start = f.start;
    d.name = name;
    d.author = f.author;
    d.pin = f.pin;
    return d;
}

// The load text of a program of Form::instructions, for the loader: without its PIN, which
// load_instructions gives the loaded program itself. Instruction k is on line k + 2, after ORG.
std::string battle_text(const Program& p) {
    ProgramFields f{.instructions = p.instructions, .start = p.start, .author = p.author, .pin = std::nullopt};
    return dialect::load_text(dialect_program(f, p.name), dialect::Settings{});
}
constexpr std::size_t kFirstInstructionLine = 2;

}  // namespace

bool load_instructions(const Program& p, const Settings& s, const TextTerms& terms, brant::LoadedProgram& out,
                       std::string& error) {
    std::vector<SourceReport> reports;
    if (load_for_battle(ProgramForm::dialect, battle_text(p), p.name, s, terms, out, error, &reports)) {
        out.pin = p.pin;  // the load text leaves it out
        return true;
    }
    // An assembler's error (a length past MAXLENGTH) says more than its count.
    for (const SourceReport& report : reports) {
        if (!report.error) continue;
        const std::string prefix = p.name + ": ";
        error = report.text.substr(report.text.rfind(prefix, 0) == 0 ? prefix.size() : 0);
        while (!error.empty() && error.back() == '\n') error.pop_back();
        break;
    }
    if (error.rfind("line ", 0) == 0) {
        // "line N: reason"
        const std::size_t colon = error.find(':');
        const std::size_t line = std::stoul(error.substr(std::strlen("line "), colon));
        error = "instructions[" + std::to_string(line - kFirstInstructionLine) + "]" + error.substr(colon);
    }
    return false;
}

Program from_instructions(std::vector<Instruction> instructions, uint32_t start, std::string name, std::string author,
                          std::optional<int64_t> pin) {
    Program p;
    p.name = std::move(name);
    p.form = Program::Form::instructions;
    p.instructions = std::move(instructions);
    p.start = start;
    p.author = std::move(author);
    p.pin = pin;
    return p;
}

ProgramFields fields_of(const Program& p) {
    if (p.form == Program::Form::instructions)
        return ProgramFields{.instructions = p.instructions, .start = p.start, .author = p.author, .pin = p.pin};
    const std::string& shown = p.path.empty() ? p.name : p.path;
    ProgramFields f;
    LoadedProgram loaded;
    std::string error;
    // A text as assembled for the core size and length it was judged for (else the defaults), its
    // instructions as written; an object's records. The '94 rules refuse none of them.
    const ProgramForm form = p.form == Program::Form::object ? ProgramForm::object : ProgramForm::dialect;
    Settings defaults{.rules = &kRules94};
    if (p.coresize) defaults.coresize = p.coresize;
    if (p.max_length) defaults.max_length = p.max_length;
    if (!load_for_battle(form, p.bytes, shown, defaults, TextTerms{.icws88 = p.icws88}, loaded, error, nullptr))
        throw Error(shown + ": " + error);
    f.start = loaded.start;
    f.author = p.author;
    f.pin = loaded.pin;
    if (!loaded.instructions.empty()) {
        f.instructions = std::move(loaded.instructions);
        return f;
    }
    for (std::size_t k = 0; k < loaded.records.size(); ++k) {
        Instruction in;
        if (to_instruction(loaded.records[k], in) != RecordFault::none)
            throw Error(shown + ": record " + std::to_string(k) + " holds no instruction");
        f.instructions.push_back(in);
    }
    return f;
}

std::string load_text(const Program& p) {
    return dialect::load_text(dialect_program(fields_of(p), p.name), dialect::Settings{});
}

std::string instruction_text(const Instruction& in) { return brant::instruction_text(in); }

Instruction parse_instruction(const std::string& text, uint32_t coresize) {
    dialect::Settings s;
    s.core_size = coresize;
    if (std::string fault = dialect::settings_fault(s); !fault.empty()) throw Error(fault);
    dialect::Assembly a = dialect::assemble(text, s);
    for (const dialect::Report& r : a.reports)
        if (r.severity == dialect::Severity::error) throw Error(dialect::quoted(text) + ": " + r.text);
    if (!a.ok) throw Error(dialect::quoted(text) + ": does not assemble");
    if (a.program.instructions.size() != 1)
        throw Error(dialect::quoted(text) + ": holds " + std::to_string(a.program.instructions.size()) +
                    " instructions, not one");
    return a.program.instructions[0];
}

Instruction make_instruction(const std::string& opcode, const std::string& modifier, const std::string& a_mode,
                             int16_t a, const std::string& b_mode, int16_t b) {
    const int op = named(opcode, kMarsOpcodeCount, [](int i) { return std::string(mars_opcode_name(i)); });
    if (op < 0) throw Error("opcode " + dialect::quoted(opcode) + ": no such opcode");
    const int mod = named(modifier, kModifierCount,
                          [](int i) { return std::string(modifier_name(static_cast<Modifier>(i))); });
    if (mod < 0) throw Error("modifier " + dialect::quoted(modifier) + ": no such modifier (A B AB BA F X I)");
    const int am = mode_named(a_mode), bm = mode_named(b_mode);
    if (am < 0) throw Error("a_mode " + dialect::quoted(a_mode) + ": no such mode (" + kMarsModeChars + ")");
    if (bm < 0) throw Error("b_mode " + dialect::quoted(b_mode) + ": no such mode (" + kMarsModeChars + ")");
    return Instruction{.opcode = static_cast<uint8_t>(op),
                       .modifier = static_cast<Modifier>(mod),
                       .amode = static_cast<uint8_t>(am),
                       .bmode = static_cast<uint8_t>(bm),
                       .a = a,
                       .b = b};
}

}  // namespace brant::api
