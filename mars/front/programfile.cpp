// Finding BRANTM's files, assembling Redcode sources in memory (mars/api/sources.h, through the
// assembler's facade), and reading load files.
#include "mars/front/programfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "common/ascii.h"
#include "common/filelookup.h"
#include "common/readfile.h"
#include "common/reason.h"
#include "common/textsample.h"
#include "mars/api/sources.h"
#include "mars/battle/loadtext.h"

namespace brant {

namespace {

constexpr const char* kSourceExtension = ".rdc";
constexpr const char* kObjectExtension = ".mrs";

constexpr const char* kProgram = "brantm";

void say(const std::string& text) { tell(kProgram, text); }

// Opens the file for `name` (open_program_file); on failure says why.
std::FILE* open_program(const std::string& name, std::string& path) {
    std::string error;
    std::FILE* in = open_program_file(name, path, error);
    if (!in) say(error);
    return in;
}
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

// Reads the load file `path`, open as `in`, which it closes, under `rules`.
bool read_loadfile(std::FILE* in, const std::string& path, const RuleSet& rules, uint32_t max_length, LoadedProgram& out) {
    std::string text, error;
    errno = 0;
    const bool read = read_file(in, text);
    const int err = errno ? errno : EIO;
    std::fclose(in);
    if (!read) {
        say(path + ": cannot be read: " + std::strerror(err));
        return false;
    }
    LoadText loaded;
    LoadTextError fault;
    if (!read_load_text(text, rules, loaded, fault)) {
        std::string message = path + ": line " + std::to_string(fault.line) + ": " + fault.reason;
        // Sources are often named like load files elsewhere: say so when the text assembles cleanly,
        // without even a warning (a load file's modifiers get one).
        const SourceAssembly as_source = assemble_for_battle(text, path, true);
        if (as_source.failure.empty() && as_source.reports.empty())
            message += std::string("; the file assembles as a Redcode source: give it a name ending in ") +
                       kSourceExtension;
        say(message);
        return false;
    }
    if (!load_program(loaded, max_length, out, error)) {
        say(path + ": " + error);
        return false;
    }
    return true;
}

}  // namespace

std::string assemble_in_memory(const std::string& text, const std::string& shown, std::FILE* reports,
                               std::string& object, bool warnings) {
    SourceAssembly a = assemble_for_battle(text, shown, warnings);
    const bool failed = !a.failure.empty();
    std::size_t warned = 0;
    for (const Report& report : a.reports) warned += !report.error;
    if (warnings && !failed && warned > 0)
        tell(reports, kProgram,
             shown + ": assembled with " + std::to_string(warned) + (warned == 1 ? " warning" : " warnings") +
                 " (-q for none):");
    for (const Report& report : a.reports)
        if (report.error || warnings) std::fputs(report.text.c_str(), reports);
    object = std::move(a.object);
    return a.failure;
}

std::string source_of_object(const std::string& object) {
    const std::size_t n = std::strlen(kObjectExtension);
    if (object.size() >= n && upper_case(object.substr(object.size() - n)) == upper_case(kObjectExtension))
        return object.substr(0, object.size() - n) + kSourceExtension;
    return has_extension(object) ? std::string() : object + kSourceExtension;
}

bool read_program(const std::string& name, const RuleSet& rules, uint32_t max_length, LoadedProgram& out,
                  std::string& path, std::FILE* reports, bool warnings) {
    std::FILE* in = open_program(name, path);
    if (!in) return false;
    if (is_loadfile_name(path)) return read_loadfile(in, path, rules, max_length, out);
    std::string error;
    if (is_source_name(path)) {
        std::string text, object;
        errno = 0;
        bool read = read_file(in, text);
        int err = errno ? errno : EIO;
        std::fclose(in);
        if (!read) {
            say(path + ": cannot be read: " + std::strerror(err));
            return false;
        }
        std::string why = assemble_in_memory(text, path, reports, object, warnings);
        if (!why.empty()) {
            say(path + ": " + why);
            return false;
        }
        if (!load_program(object, max_length, out, error)) {
            say(path + ": " + error);
            return false;
        }
        return true;
    }
    if (warnings) warn_if_stale(path);
    bool loaded = load_program(in, max_length, out, error);
    if (!loaded) {
        // A source under another name: point to the assembler.
        std::string sample;
        if (std::fseek(in, 0, SEEK_SET) == 0 && read_file(in, sample, kTextSample) &&
            looks_like_text(sample.substr(0, kTextSample)))
            error += std::string("; it looks like a Redcode source, which branta assembles (or give it a name "
                                 "ending in ") + kSourceExtension + ")";
        say(path + ": " + error);
    }
    std::fclose(in);
    return loaded;
}

}  // namespace brant
