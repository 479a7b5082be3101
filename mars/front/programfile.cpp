// Finding BRANTM's files, and assembling Redcode sources in memory through the assembler's facade.
#include "mars/front/programfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "assembler/inmemory.h"
#include "common/ascii.h"
#include "common/filelookup.h"
#include "common/readfile.h"
#include "common/reason.h"
#include "common/textsample.h"

namespace brant {

namespace {

constexpr const char* kSourceExtension = ".rdc";
constexpr const char* kObjectExtension = ".mrs";

constexpr const char* kProgram = "brantm";

void say(const std::string& text) { tell(kProgram, text); }

// Opens the first of `name`, `name`.mrs and `name`.rdc that exists; a name that has an
// extension is tried as given only. On failure says why.
std::FILE* open_program(const std::string& name, std::string& path) {
    std::vector<std::string> candidates = {name};
    if (!has_extension(name)) candidates.insert(candidates.end(), {name + kObjectExtension, name + kSourceExtension});
    for (const std::string& candidate : candidates) {
        errno = 0;
        std::FILE* in = open_existing(candidate);
        if (in) {
            path = candidate;
            return in;
        }
        if (errno != ENOENT) {
            say(candidate + ": cannot be opened: " + std::strerror(errno));
            return nullptr;
        }
    }
    std::string tried = name + ": cannot be opened";
    for (std::size_t i = 1; i < candidates.size(); ++i) tried += ", nor " + candidates[i];
    say(tried + ": " + std::strerror(ENOENT));
    return nullptr;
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

}  // namespace

bool is_source_name(const std::string& name) {
    std::size_t n = std::strlen(kSourceExtension);
    return name.size() >= n && upper_case(name.substr(name.size() - n)) == upper_case(kSourceExtension);
}

std::string assemble_in_memory(const std::string& text, const std::string& shown, std::FILE* reports,
                               std::string& object, bool warnings) {
    const Assembly a = assemble_source(text, shown, warnings);
    const bool failed = a.stopped_early || a.errors > 0;
    std::size_t warned = 0;
    for (const Report& report : a.reports) warned += !report.error;
    if (warnings && !failed && warned > 0)
        tell(reports, kProgram,
             shown + ": assembled with " + std::to_string(warned) + (warned == 1 ? " warning" : " warnings") +
                 " (-q for none):");
    for (const Report& report : a.reports)
        if (report.error || warnings) std::fputs(report.text.c_str(), reports);
    if (a.stopped_early) return "holds more than " + std::to_string(kMaxInstructions) + " instructions";
    if (a.errors > 0) return std::to_string(a.errors) + (a.errors == 1 ? " error" : " errors") + " in assembly: no battle";
    object = a.object;
    return "";
}

std::string source_of_object(const std::string& object) {
    const std::size_t n = std::strlen(kObjectExtension);
    if (object.size() >= n && upper_case(object.substr(object.size() - n)) == upper_case(kObjectExtension))
        return object.substr(0, object.size() - n) + kSourceExtension;
    return has_extension(object) ? std::string() : object + kSourceExtension;
}

bool read_program(const std::string& name, uint32_t max_length, Program& out, std::string& path,
                  std::FILE* reports, bool warnings) {
    std::FILE* in = open_program(name, path);
    if (!in) return false;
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
