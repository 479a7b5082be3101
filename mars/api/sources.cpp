// From a file to a program: finding and reading it, what its name says, assembling a source for
// battle (with the reason BRANTM gives when it yields no object), and loading the bytes.
#include "mars/api/sources.h"

#include <cerrno>
#include <cstring>

#include "assembler/inmemory.h"
#include "common/ascii.h"
#include "common/filelookup.h"
#include "common/readfile.h"
#include "mars/battle/loadtext.h"

namespace brant {

namespace {

constexpr const char* kObjectExtension = ".mrs";
constexpr const char* kLoadFileExtension = ".red";

// Whether `name` ends in `extension`, in any case.
bool ends_in(const std::string& name, const char* extension) {
    const std::size_t n = std::strlen(extension);
    return name.size() >= n && upper_case(name.substr(name.size() - n)) == upper_case(extension);
}

}  // namespace

const char* const kSourceExtension = ".rdc";

ProgramForm form_of_name(const std::string& name) {
    if (ends_in(name, kSourceExtension)) return ProgramForm::source;
    if (ends_in(name, kLoadFileExtension)) return ProgramForm::load_text;
    return ProgramForm::object;
}

namespace {

// Opens the first of `name`, `name`.mrs and `name`.rdc that exists (read_program_file).
std::FILE* open_program_file(const std::string& name, std::string& path, std::string& error) {
    std::vector<std::string> candidates = {name};
    if (!has_extension(name)) candidates.insert(candidates.end(), {name + kObjectExtension, name + kSourceExtension});
    for (const std::string& candidate : candidates) {
        std::string why;
        std::FILE* in = open_program_input(candidate, why);
        if (in) {
            path = candidate;
            return in;
        }
        if (errno != ENOENT) {
            error = candidate + ": cannot be opened: " + why;
            return nullptr;
        }
    }
    error = name + ": cannot be opened";
    for (std::size_t i = 1; i < candidates.size(); ++i) error += ", nor " + candidates[i];
    error += std::string(": ") + std::strerror(ENOENT);
    return nullptr;
}

}  // namespace

bool read_program_file(const std::string& name, ProgramFile& out, std::string& error) {
    std::FILE* in = open_program_file(name, out.path, error);
    if (!in) return false;
    std::string why;
    const bool read = read_program_input(in, out.bytes, why);
    std::fclose(in);
    if (!read) error = out.path + ": " + why;
    return read;
}

SourceAssembly assemble_for_battle(const std::string& text, const std::string& shown, bool warnings) {
    Assembly a = assemble_source(text, shown, warnings);
    SourceAssembly out;
    for (Report& report : a.reports) out.reports.push_back({report.error, std::move(report.text)});
    if (a.stopped_early)
        out.failure = "holds more than " + std::to_string(kMaxInstructions) + " instructions";
    else if (a.errors > 0)
        out.failure = std::to_string(a.errors) + (a.errors == 1 ? " error" : " errors") + " in assembly: no battle";
    else
        out.object = std::move(a.object);
    return out;
}

std::string source_of_object(const std::string& object) {
    if (ends_in(object, kObjectExtension))
        return object.substr(0, object.size() - std::strlen(kObjectExtension)) + kSourceExtension;
    return has_extension(object) ? std::string() : object + kSourceExtension;
}

bool load_for_battle(ProgramForm form, const std::string& bytes, const RuleSet& rules, uint32_t max_length,
                     LoadedProgram& out, std::string& error, bool* line_fault) {
    if (line_fault) *line_fault = false;
    if (form != ProgramForm::load_text) return load_program(bytes, max_length, out, error);
    LoadText text;
    LoadTextError fault;
    if (!read_load_text(bytes, rules, text, fault)) {
        error = "line " + std::to_string(fault.line) + ": " + fault.reason;
        if (line_fault) *line_fault = true;
        return false;
    }
    return load_program(text, max_length, out, error);
}

}  // namespace brant
