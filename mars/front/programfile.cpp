// BRANTM's files: each read through the library's one path from a file to a program
// (mars/api/sources.h), with what the command line adds: the reports of a source on standard
// error, the warnings on an object (older than its source, or whose source has errors), and the
// hints on a fault (a stale object, a source under another name).
#include "mars/front/programfile.h"

#include <sys/stat.h>

#include <optional>
#include <tuple>

#include "common/filelookup.h"
#include "common/readfile.h"
#include "common/reason.h"

namespace brant {

namespace {

constexpr const char* kProgram = "brantm";

void say(const std::string& text) { tell(kProgram, text); }

// The time a file was last modified, or nothing when it is not a regular file.
std::optional<timespec> modified(const std::string& path) {
    struct stat st;
    if (::stat(resolve_path(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return st.st_mtim;
}

// Tells when the object `object` has a source beside it that was changed after it: the battle
// would run the code from before the change.
void warn_if_stale(const std::string& object) {
    const std::string source = source_of_object(object);
    if (source.empty()) return;
    const std::optional<timespec> source_time = modified(source), object_time = modified(object);
    if (!source_time || !object_time) return;
    if (std::tie(source_time->tv_sec, source_time->tv_nsec) <= std::tie(object_time->tv_sec, object_time->tv_nsec))
        return;
    say(object + ": older than its source " + source + ", changed since it was assembled: the battle runs the "
        "object (branta " + source + " makes it anew, or give " + source + ")");
}

// Tells when the object `object` has a source beside it that does not assemble cleanly: what
// BRANTA wrote despite the errors battles as it stands.
void warn_if_source_fails(const std::string& object) {
    const std::string source = source_of_object(object);
    if (source.empty() || !modified(source)) return;
    ProgramFile file;
    std::string error;
    if (!read_program_file(source, file, error)) return;
    const SourceAssembly a = assemble_for_battle(file.bytes, file.path);
    if (a.failure.empty()) return;
    std::size_t errors = 0;
    for (const SourceReport& report : a.reports) errors += report.error;
    say(object + ": its source " + source +
        (errors == 0 ? " " + a.failure : " has " + std::to_string(errors) + (errors == 1 ? " error" : " errors")));
}

// The hint on a text that did not assemble in the hills' dialect: it assembles cleanly as a
// source of the old dialect, without even a warning. Such sources are often named like others.
std::string hint(const ProgramFile& file) {
    const SourceAssembly as_source = assemble_for_battle(file.bytes, file.path, true);
    if (as_source.failure.empty() && as_source.reports.empty())
        return std::string("; the file assembles as a source of BRANTA's dialect: give it a name ending in ") +
               kSourceExtension;
    return "";
}

// Tells a source's reports: its errors, and with `warnings` its warnings, after a line that names
// the source when it has no errors. The old dialect's reports are in the assembler's words; those
// of the hills' dialect (`ours`) are BRANTM's own messages.
void tell_reports(const std::vector<SourceReport>& told, const std::string& shown, std::FILE* reports, bool warnings,
                  bool ours = false) {
    std::size_t warned = 0, errors = 0;
    for (const SourceReport& report : told) (report.error ? errors : warned) += 1;
    if (warnings && errors == 0 && warned > 0)
        tell(reports, kProgram,
             shown + ": assembled with " + std::to_string(warned) + (warned == 1 ? " warning" : " warnings") +
                 " (-q for none):");
    for (const SourceReport& report : told)
        if (report.error || warnings) {
            if (ours) std::fprintf(reports, "%s: ", kProgram);
            std::fputs(report.text.c_str(), reports);
        }
}

// Reads the program file `name`, or standard input for "-". On failure says why.
bool read_named(const std::string& name, ProgramFile& file) {
    std::string error;
    if (name == kStandardInput) {
        file.path = kStandardInputShown;
        if (read_program_input(stdin, file.bytes, error)) return true;
        say(file.path + ": " + error);
        return false;
    }
    if (read_program_file(name, file, error)) return true;
    say(error);
    return false;
}

// Loads `file`, of `form`, for the battle; on failure says why.
bool load_file(const ProgramFile& file, ProgramForm form, const Settings& s, const TextTerms& terms,
               LoadedProgram& out, std::FILE* reports, bool warnings) {
    std::vector<SourceReport> told;
    std::string error;
    const bool loaded = load_for_battle(form, file.bytes, file.path, s, terms, out, error, &told);
    tell_reports(told, file.path, reports, warnings, form == ProgramForm::dialect);
    if (loaded) return true;
    bool assembled = true;
    for (const SourceReport& report : told) assembled = assembled && !report.error;
    say(file.path + ": " + error + (form == ProgramForm::dialect && !assembled ? hint(file) : ""));
    return false;
}

}  // namespace

const char* const kStandardInput = "-";
const char* const kStandardInputShown = "standard input";

std::string assemble_in_memory(const std::string& text, const std::string& shown, std::FILE* reports,
                               std::string& object, bool warnings) {
    SourceAssembly a = assemble_for_battle(text, shown, warnings);
    tell_reports(a.reports, shown, reports, warnings);
    object = std::move(a.object);
    return a.failure;
}

bool read_program(const std::string& name, const Settings& s, const TextTerms& terms, LoadedProgram& out,
                  std::string& path, std::FILE* reports, bool warnings) {
    ProgramFile file;
    if (!read_named(name, file)) return false;
    path = file.path;
    const ProgramForm form = form_of(file.path, file.bytes);
    if (form == ProgramForm::object && warnings) {
        warn_if_stale(file.path);
        warn_if_source_fails(file.path);
    }
    return load_file(file, form, s, terms, out, reports, warnings);
}

bool read_listed_program(const std::string& name, const Settings& s, const dialect::Settings& settings,
                         dialect::Program& out, std::FILE* reports, bool warnings) {
    ProgramFile file;
    if (!read_named(name, file)) return false;
    const ProgramForm form = form_of(file.path, file.bytes);
    if (form != ProgramForm::dialect) {
        LoadedProgram loaded;
        if (!load_file(file, form, s, TextTerms{}, loaded, reports, warnings)) return false;
        out = dialect_program(loaded, static_cast<uint32_t>(settings.core_size), base_name(resolve_path(file.path)));
        return true;
    }
    TextAssembly a = assemble_text(file.bytes, file.path, settings);
    tell_reports(a.reports, file.path, reports, warnings, true);
    if (!a.failure.empty()) {
        say(file.path + ": " + a.failure);
        return false;
    }
    out = std::move(a.program);
    return true;
}

}  // namespace brant
