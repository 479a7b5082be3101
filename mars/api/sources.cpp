// From a file to a program: finding and reading it, what it holds, assembling a source of either
// dialect for battle (with the reason BRANTM gives when it yields no program), and loading it.
#include "mars/api/sources.h"

#include <cerrno>
#include <cstring>

#include "assembler/inmemory.h"
#include "common/ascii.h"
#include "common/filelookup.h"
#include "common/opcodes.h"
#include "common/readfile.h"
#include "common/textsample.h"
#include "dialect/assemble.h"
#include "dialect/listing.h"
#include "mars/engine/rules88.h"
#include "mars/engine/rules94.h"

namespace brant {

namespace {

// Tried after the bare name when a file is looked up, and matched in any case when a source's name
// is derived from an object's.
constexpr const char* kObjectExtension = ".mrs";

// Why a source of either dialect gives no program: its errors, counted.
std::string errors_in_assembly(int errors) {
    return std::to_string(errors) + (errors == 1 ? " error" : " errors") + " in assembly: no battle";
}

// Whether `name` ends in `extension`, in any case.
bool ends_in(const std::string& name, const char* extension) {
    const std::size_t n = std::strlen(extension);
    // The length is tested first because the subtraction is unsigned: for the name "a" and ".rdc",
    // 1 - 4 would wrap to a huge position and substr would throw.
    return name.size() >= n && upper_case(name.substr(name.size() - n)) == upper_case(extension);
}

}  // namespace

const char* const kSourceExtension = ".rdc";

// The name decides before the content: a file in .rdc is a source whatever it holds. For other
// names the first kTextSample bytes decide between dialect text and object; a shorter file is
// judged by all it has, as substr stops at the end.
ProgramForm form_of(const std::string& name, std::string_view bytes) {
    if (ends_in(name, kSourceExtension)) return ProgramForm::source;
    return looks_like_text(bytes.substr(0, kTextSample)) ? ProgramForm::dialect : ProgramForm::object;
}

namespace {

// Opens the first of `name`, `name`.mrs and `name`.rdc that exists (read_program_file).
std::FILE* open_program_file(const std::string& name, std::string& path, std::string& error) {
    // The name as given comes first, so an exact match wins. "imp" is tried as imp, imp.mrs and
    // imp.rdc; a name that already has an extension is tried as it stands and nothing else.
    std::vector<std::string> candidates = {name};
    if (!has_extension(name)) candidates.insert(candidates.end(), {name + kObjectExtension, name + kSourceExtension});
    for (const std::string& candidate : candidates) {
        std::string why;
        std::FILE* in = open_program_input(candidate, why);
        if (in) {
            path = candidate;
            return in;
        }
        // A missing file moves the search on; any other failure, such as denied permission, ends
        // it, so that a file which exists but cannot be opened is reported instead of being passed
        // over for the next candidate. errno must still be the one the failed open left, so no
        // call that may change it belongs in between.
        if (errno != ENOENT) {
            error = candidate + ": cannot be opened: " + why;
            return nullptr;
        }
    }
    error = name + ": cannot be opened";
    // Starts at 1 because the name itself already opens the message: "imp: cannot be opened, nor
    // imp.mrs, nor imp.rdc: No such file or directory".
    for (std::size_t i = 1; i < candidates.size(); ++i) error += ", nor " + candidates[i];
    error += std::string(": ") + std::strerror(ENOENT);
    return nullptr;
}

}  // namespace

// On success out.path is the candidate that was opened, which may carry an extension `name` lacks.
// On failure `error` says why: from the search if nothing opened, else from the read, under the
// opened path.
bool read_program_file(const std::string& name, ProgramFile& out, std::string& error) {
    std::FILE* in = open_program_file(name, out.path, error);
    if (!in) return false;
    std::string why;
    const bool read = read_program_input(in, out.bytes, why);
    // Closed before the result is looked at, so a failed read releases the file too.
    std::fclose(in);
    if (!read) error = out.path + ": " + why;
    return read;
}

// Ends in one of two ways: `failure` is set and `object` stays empty, or `failure` is empty and
// `object` holds the assembled program. load_for_battle tells them apart by `failure`. The reports
// are handed over in both cases.
SourceAssembly assemble_for_battle(const std::string& text, const std::string& shown, bool warnings) {
    Assembly a = assemble_source(text, shown, warnings);
    SourceAssembly out;
    for (Report& report : a.reports) out.reports.push_back({report.error, std::move(report.text)});
    // Asked before the error count, so a source that is too long is refused for its length even if
    // errors were counted as well.
    if (a.stopped_early)
        out.failure = "holds more than " + std::to_string(kMaxInstructions) + " instructions";
    else if (a.errors > 0)
        out.failure = errors_in_assembly(a.errors);
    else
        out.object = std::move(a.object);
    return out;
}

// Swaps an object's extension for a source's: "imp.mrs" and "imp.MRS" both give "imp.rdc", and
// "imp" without extension gives "imp.rdc". Any other extension gives an empty string, meaning that
// no source name can be derived.
std::string source_of_object(const std::string& object) {
    if (ends_in(object, kObjectExtension))
        return object.substr(0, object.size() - std::strlen(kObjectExtension)) + kSourceExtension;
    return has_extension(object) ? std::string() : object + kSourceExtension;
}

// Translates the battle's settings into those a dialect source is assembled under. The settings
// that may be left open (task limit, distance, P-space size) go through their functions, which
// give the value in force. A negative terms.rounds means that the battle's own number of rounds
// applies, while 0 is taken as given.
dialect::Settings dialect_settings(const Settings& s, const TextTerms& terms) {
    return dialect::Settings{
        .core_size = static_cast<long>(s.coresize),
        .max_processes = static_cast<long>(task_limit_of(s)),
        .max_cycles = static_cast<long>(s.cycles),
        .max_length = static_cast<long>(s.max_length),
        .min_distance = static_cast<long>(distance_of(s)),
        .rounds = static_cast<long>(terms.rounds >= 0 ? terms.rounds : s.rounds),
        .warriors = static_cast<long>(terms.warriors),
        .pspace_size = static_cast<long>(pspace_size_of(s)),
        .icws88 = terms.icws88,
        .first_program = terms.index == 0,
    };
}

// Assembles dialect text and turns the assembler's reports into lines ready to print. As in
// assemble_for_battle, an empty `failure` is the sign that `program` is filled in.
TextAssembly assemble_text(std::string_view text, const std::string& shown, const dialect::Settings& settings) {
    TextAssembly out;
    const std::string fault = dialect::settings_fault(settings);
    // Settings the dialect cannot take stop the work before any text is read, so this failure
    // comes with no reports.
    if (!fault.empty()) {
        out.failure = fault;
        return out;
    }
    dialect::Assembly a = dialect::assemble(text, settings);
    int errors = 0;
    for (const dialect::Report& r : a.reports) {
        const bool error = r.severity == dialect::Severity::error;
        // Adds 1 for an error and 0 for a warning, so warnings do not enter the count in the
        // failure message.
        errors += error;
        std::string line = shown + ": ";
        if (r.line > 0) line += "line " + std::to_string(r.line) + ": ";
        out.reports.push_back({error, line + (error ? "" : "warning: ") + r.text + "\n"});
    }
    if (!a.ok)
        out.failure = errors_in_assembly(errors);
    else
        out.program = std::move(a.program);
    return out;
}

namespace {


// Why `rules` cannot run `in`, or "".
std::string unrunnable(const Instruction& in, const RuleSet& rules) {
    // Rule sets are told apart by address, not by content, so `rules` must be the shared object
    // itself: a copy of kRules94 would fall through to the checks below.
    if (&rules == &kRules94) return "";
    // The '88 rules run SLT through the '94 loop (rules_of_battle).
    const bool slt88 = &rules == &kRules88 && in.opcode == SLT && in.amode < kModeCount && in.bmode < kModeCount;
    if (slt88) return "";
    const bool modes88 = in.amode < kModeCount && in.bmode < kModeCount;
    // SLT with the older modes has already been let through under the '88 rules. When it still
    // arrives here the rules are others, and the message adds "(not SLT)"; in the remaining cases
    // it names the opcodes and modes that do run.
    if (in.opcode >= kInstructionCount || !modes88) {
        // What the rules lack: under the '88 rules, which run SLT, its modes or a later opcode.
        const char* opcodes = &rules == &kRules88 ? "the opcodes DAT to SLT" : "the opcodes DAT to SPL";
        return std::string("needs the '94 rules: the '") + rules.name + " rules run only " +
               (in.opcode == SLT && modes88 ? std::string(opcodes) + " (not SLT)"
                                            : std::string(opcodes) + " and the modes # $ @ <");
    }
    // Without instruction_to_cell the rules run records, which have no room for a modifier of
    // their own.
    if (!rules.instruction_to_cell) {
        // These rules run the record; the one modifier its instruction may carry is the one it implies.
        Instruction implied;
        // Going to a record and back drops the modifier written in the source and yields the one
        // implied by the opcode and modes. If the two differ, the record would run as something
        // other than what was written, so the instruction is refused.
        to_instruction(record_of(in), implied);
        if (implied.modifier != in.modifier)
            return std::string("under the '86 rules, which run records as they stand, this instruction's modifier is .") +
                   modifier_name(implied.modifier);
    }
    return "";
}

}  // namespace

// Checks each instruction against the rules, then loads the program both as instructions and,
// where possible, as records. The first instruction that cannot run ends it, with its line and
// text in `error`.
bool load_text_program(const dialect::Program& program, const RuleSet& rules, uint32_t max_length,
                       LoadedProgram& out, std::string& error) {
    std::vector<Record> records;
    for (std::size_t i = 0; i < program.instructions.size(); ++i) {
        const Instruction& in = program.instructions[i];
        const std::string why = unrunnable(in, rules);
        if (!why.empty()) {
            error = "line " + std::to_string(i < program.lines.size() ? program.lines[i] : 0) + ": " +
                    instruction_text(in) + ": " + why;
            return false;
        }
        // The same bounds on opcode and modes that unrunnable uses. An instruction beyond them is
        // skipped here, which leaves the records fewer than the instructions, and that difference
        // is what the test below looks for.
        if (in.opcode < kInstructionCount && in.amode < kModeCount && in.bmode < kModeCount)
            records.push_back(record_of(in));
    }
    // What no record holds ('94 opcodes and modes) leaves the program its instructions alone.
    if (records.size() != program.instructions.size()) records.clear();
    // Built aside and moved into `out` at the very end, so a failed load leaves the caller's
    // program as it was.
    LoadedProgram p;
    if (!load_program(ProgramCode{.start = static_cast<uint16_t>(program.start), .instructions = program.instructions,
                               .records = std::move(records)},
                      max_length, p, error))
        return false;
    // The dialect's defaults stand for no name and no author.
    const dialect::Program unnamed;
    // The comparison is with a default-made program, so a source that spells out the default name
    // also counts as unnamed, and shown_name can then fall back on its path.
    if (program.name != unnamed.name) p.name = program.name;
    if (program.author != unnamed.author) p.author = program.author;
    p.pin = program.pin;
    out = std::move(p);
    return true;
}

// The way back from a loaded program to one the dialect can list. `name` stands in for a program
// without a name of its own; a missing author leaves the dialect's default in place.
dialect::Program dialect_program(const LoadedProgram& p, uint32_t coresize, const std::string& name) {
    dialect::Program out;
    // Brings a value to its shortest signed form, in (-coresize/2, coresize/2]. With a core of
    // 8000, -1 becomes 7999, which is above 4000, so 8000 is taken off and -1 comes back; 4000
    // stays 4000, and 4001 becomes -3999.
    const auto reduced = [coresize](int16_t v) {
        const uint32_t c = core_value(v, coresize);
        return static_cast<int16_t>(c > coresize / 2 ? static_cast<int32_t>(c) - static_cast<int32_t>(coresize)
                                                     : static_cast<int32_t>(c));
    };
    for (std::size_t i = 0; i < p.records.size(); ++i) {
        Instruction in;
        // The full instruction is preferred, as it keeps its own modifier; a record alone gives
        // the implied one.
        if (i < p.instructions.size()) in = p.instructions[i];
        else to_instruction(p.records[i], in);
        in.a = reduced(in.a);
        in.b = reduced(in.b);
        out.instructions.push_back(in);
        // One flag for each instruction, so that both lists stay equally long.
        out.traced.push_back(false);
    }
    out.start = p.start;
    out.name = p.name.empty() ? name : p.name;
    if (!p.author.empty()) out.author = p.author;
    return out;
}

// Takes the path that fits the form: an object's bytes are loaded directly, a source is assembled
// into an object first, and dialect text is assembled into instructions that are then checked
// against s.rules. `reports` may be null, and an object adds nothing to it.
bool load_for_battle(ProgramForm form, const std::string& bytes, const std::string& shown, const Settings& s,
                     const TextTerms& terms, LoadedProgram& out, std::string& error,
                     std::vector<SourceReport>* reports) {
    const uint32_t max_length = static_cast<uint32_t>(s.max_length);
    if (form == ProgramForm::object) return load_program(bytes, max_length, out, error);
    if (form == ProgramForm::source) {
        // Warnings are asked for when there is a list to put them in.
        SourceAssembly a = assemble_for_battle(bytes, shown, reports != nullptr);
        // Appended before the failure is tested, so the caller gets the errors behind a refusal as
        // well; reports already in the list are kept.
        if (reports) reports->insert(reports->end(), a.reports.begin(), a.reports.end());
        if (!a.failure.empty()) {
            error = a.failure;
            return false;
        }
        return load_program(a.object, max_length, out, error);
    }
    TextAssembly a = assemble_text(bytes, shown, dialect_settings(s, terms));
    if (reports) reports->insert(reports->end(), a.reports.begin(), a.reports.end());
    if (!a.failure.empty()) {
        error = a.failure;
        return false;
    }
    // s.rules is dereferenced here, so the settings must name a rule set by now.
    return load_text_program(a.program, *s.rules, max_length, out, error);
}

// The program's own name wins; without one, the last part of the path stands in, taken after
// resolve_path has worked on it.
std::string shown_name(const LoadedProgram& p, const std::string& path) {
    return p.name.empty() ? base_name(resolve_path(path)) : p.name;
}

}  // namespace brant
