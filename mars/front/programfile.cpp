// BRANTM's files: each read through the library's one path from a file to a program
// (mars/api/sources.h), with what the command line adds: the reports of a source on standard
// error, the warnings on an object (older than its source, or whose source has errors), and the
// hints on a fault (a stale object, a source under another name).
#include "mars/front/programfile.h"

#include <sys/stat.h>

#include <optional>
#include <tuple>

#include "common/filelookup.h"
#include "common/reason.h"
#include "common/textsample.h"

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

// The hint on a file that did not load as `form`: a load file that assembles cleanly as a
// source, without even a warning (a load file's modifiers get one), or an object that looks like
// text. Sources are often named like load files elsewhere.
std::string hint(ProgramForm form, const ProgramFile& file) {
    if (form == ProgramForm::load_text) {
        const SourceAssembly as_source = assemble_for_battle(file.bytes, file.path, true);
        if (as_source.failure.empty() && as_source.reports.empty())
            return std::string("; the file assembles as a Redcode source: give it a name ending in ") + kSourceExtension;
        return "";
    }
    if (looks_like_text(file.bytes.substr(0, kTextSample)))
        return std::string("; it looks like a Redcode source, which branta assembles (or give it a name ending in ") +
               kSourceExtension + ")";
    return "";
}

}  // namespace

std::string assemble_in_memory(const std::string& text, const std::string& shown, std::FILE* reports,
                               std::string& object, bool warnings) {
    SourceAssembly a = assemble_for_battle(text, shown, warnings);
    const bool failed = !a.failure.empty();
    std::size_t warned = 0;
    for (const SourceReport& report : a.reports) warned += !report.error;
    if (warnings && !failed && warned > 0)
        tell(reports, kProgram,
             shown + ": assembled with " + std::to_string(warned) + (warned == 1 ? " warning" : " warnings") +
                 " (-q for none):");
    for (const SourceReport& report : a.reports)
        if (report.error || warnings) std::fputs(report.text.c_str(), reports);
    object = std::move(a.object);
    return a.failure;
}

bool read_program(const std::string& name, const RuleSet& rules, uint32_t max_length, LoadedProgram& out,
                  std::string& path, std::FILE* reports, bool warnings) {
    ProgramFile file;
    std::string error;
    if (!read_program_file(name, file, error)) {
        say(error);
        return false;
    }
    path = file.path;
    const ProgramForm form = form_of_name(file.path);
    if (form == ProgramForm::source) {
        std::string object;
        const std::string why = assemble_in_memory(file.bytes, file.path, reports, object, warnings);
        if (!why.empty()) {
            say(file.path + ": " + why);
            return false;
        }
        if (load_program(object, max_length, out, error)) return true;
        say(file.path + ": " + error);
        return false;
    }
    if (form == ProgramForm::object && warnings) {
        warn_if_stale(file.path);
        warn_if_source_fails(file.path);
    }
    bool line_fault = false;
    if (load_for_battle(form, file.bytes, rules, max_length, out, error, &line_fault)) return true;
    // The hints are for a file named as what it is not: an object's fault, or a load file's line.
    const bool hinted = form == ProgramForm::object || line_fault;
    say(file.path + ": " + error + (hinted ? hint(form, file) : ""));
    return false;
}

}  // namespace brant
