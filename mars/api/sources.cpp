// Finding program files and what their names say, assembling a source for battle, and the reason BRANTM gives when it yields
// no object.
#include "mars/api/sources.h"

#include <cerrno>
#include <cstring>

#include "assembler/image.h"
#include "assembler/inmemory.h"
#include "common/ascii.h"
#include "common/filelookup.h"
#include "common/readfile.h"

namespace brant {

namespace {

constexpr const char* kSourceExtension = ".rdc";
constexpr const char* kObjectExtension = ".mrs";
constexpr const char* kLoadFileExtension = ".red";

// Whether `name` ends in `extension`, in any case.
bool ends_in(const std::string& name, const char* extension) {
    const std::size_t n = std::strlen(extension);
    return name.size() >= n && upper_case(name.substr(name.size() - n)) == upper_case(extension);
}

}  // namespace

bool is_source_name(const std::string& name) { return ends_in(name, kSourceExtension); }

bool is_loadfile_name(const std::string& name) { return ends_in(name, kLoadFileExtension); }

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

SourceAssembly assemble_for_battle(const std::string& text, const std::string& shown, bool warnings) {
    Assembly a = assemble_source(text, shown, warnings);
    SourceAssembly out;
    out.reports = std::move(a.reports);
    if (a.stopped_early)
        out.failure = "holds more than " + std::to_string(kMaxInstructions) + " instructions";
    else if (a.errors > 0)
        out.failure = std::to_string(a.errors) + (a.errors == 1 ? " error" : " errors") + " in assembly: no battle";
    else
        out.object = std::move(a.object);
    return out;
}

}  // namespace brant
