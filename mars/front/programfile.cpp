// Finding BRANTM's files, and assembling Redcode sources in memory with the assembler's core.
#include "mars/front/programfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "assembler/driver.h"
#include "common/ascii.h"
#include "common/filelookup.h"
#include "common/objectfile.h"

namespace brant {

namespace {

constexpr const char* kSourceExtension = ".rdc";
constexpr const char* kLoadFileExtension = ".red";
constexpr const char* kObjectExtension = ".mrs";
constexpr int kCtrlZ = 0x1A;

// Bytes read from a file that would not load, to tell whether it looks like text.
constexpr std::size_t kTextSample = 4096;

// A stream that takes every byte and keeps none: the listing nobody reads.
std::FILE* open_sink() {
    cookie_io_functions_t io{};
    io.write = [](void*, const char*, std::size_t size) -> ssize_t { return static_cast<ssize_t>(size); };
    return ::fopencookie(nullptr, "w", io);
}

// A stream that reads `text`.
std::FILE* open_text(const std::string& text) {
    // A buffer of at least one byte: an empty source is a stream at its end.
    static const char kNothing[1] = {0};
    if (text.empty()) {
        std::FILE* f = ::fmemopen(const_cast<char*>(kNothing), 1, "rb");
        if (f) std::fgetc(f);
        return f;
    }
    return ::fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
}

// The console lines of a run that belong to its error reports: each "Error ..." line and the
// note on an operand that was not evaluated, which begins with its quoted word.
void pass_reports(const char* console, std::size_t size, std::FILE* reports) {
    std::string_view text(console, size);
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        if (line.starts_with("Error ") || line.starts_with("\""))
            std::fwrite(line.data(), 1, line.size(), reports);
        text.remove_prefix(line.size());
    }
}

bool read_all(std::FILE* in, std::string& bytes, std::size_t limit) {
    char block[1 << 16];
    std::size_t got;
    while (bytes.size() < limit && (got = std::fread(block, 1, sizeof block, in)) > 0) bytes.append(block, got);
    return !std::ferror(in);
}

void say(std::FILE* messages, const std::string& text) { std::fprintf(messages, "brantm: %s\n", text.c_str()); }

// Whether `name` ends in `extension`, in any case.
bool has_extension(const std::string& name, const char* extension) {
    std::size_t n = std::strlen(extension);
    return name.size() >= n && upper_case(name.substr(name.size() - n)) == upper_case(extension);
}

// Reads the load file `path`, open as `in`, which it closes.
bool read_loadfile(std::FILE* in, const std::string& path, uint32_t coresize, uint32_t max_length, bool rules86,
                   Program& out, std::FILE* messages) {
    std::string text, error;
    errno = 0;
    bool read = read_all(in, text, std::string::npos);
    int err = errno ? errno : EIO;
    std::fclose(in);
    if (!read) {
        say(messages, path + ": cannot be read: " + std::strerror(err));
        return false;
    }
    LoadText loaded;
    LoadTextError fault;
    if (!read_load_text(text, rules86, loaded, fault)) {
        say(messages, path + ": line " + std::to_string(fault.line) + ": " + fault.reason);
        return false;
    }
    if (!load_program(loaded, coresize, max_length, out, error)) {
        say(messages, path + ": " + error);
        return false;
    }
    return true;
}

// Opens the first of `name`, `name`.mrs and `name`.rdc that exists. On failure says why.
std::FILE* open_program(const std::string& name, std::string& path, std::FILE* messages) {
    const std::string candidates[] = {name, name + kObjectExtension, name + kSourceExtension};
    for (const std::string& candidate : candidates) {
        errno = 0;
        std::FILE* in = open_existing(candidate);
        if (in) {
            path = candidate;
            return in;
        }
        if (errno != ENOENT) {
            say(messages, candidate + ": cannot be opened: " + std::strerror(errno));
            return nullptr;
        }
    }
    say(messages, name + ": cannot be opened, nor " + candidates[1] + ", nor " + candidates[2] + ": " +
                      std::strerror(ENOENT));
    return nullptr;
}

}  // namespace

bool is_source_name(const std::string& name) { return has_extension(name, kSourceExtension); }

bool is_loadfile_name(const std::string& name) { return has_extension(name, kLoadFileExtension); }

std::string assemble_in_memory(const std::string& text, const std::string& shown, std::FILE* reports,
                               std::string& object) {
    char* console_text = nullptr;
    std::size_t console_size = 0;
    std::FILE* console = ::open_memstream(&console_text, &console_size);
    std::FILE* listing = open_sink();
    std::FILE* source = open_text(text);
    std::string why;
    if (!console || !listing || !source) {
        why = std::string("cannot be assembled: ") + std::strerror(errno);
    } else {
        auto a = std::make_unique<Assembler>();
        a->diag.console = console;
        a->diag.ipfile = shown;
        a->source.file = source;
        a->listing = listing;
        assemble(*a);
        if (a->ps.too_many) {
            why = "holds more than " + std::to_string(kMaxInstructions) + " instructions";
        } else if (a->diag.errors > 0) {
            why = std::to_string(a->diag.errors) + (a->diag.errors == 1 ? " error" : " errors") +
                  " in assembly: no battle";
        } else {
            // The bytes branta writes: the same words through the same writer.
            char* bytes = nullptr;
            std::size_t size = 0;
            std::FILE* out = ::open_memstream(&bytes, &size);
            bool written = out && write_words(out, a->image.program.data(), object_words(*a));
            if (out) std::fclose(out);
            if (written) object.assign(bytes, size);
            else why = "cannot be assembled: out of memory";
            std::free(bytes);
        }
    }
    if (source) std::fclose(source);
    if (listing) std::fclose(listing);
    if (console) {
        std::fclose(console);
        pass_reports(console_text, console_size, reports);
    }
    std::free(console_text);
    return why;
}

bool looks_like_text(const std::string& bytes) {
    if (bytes.empty()) return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        bool printable = c >= 0x20 && c < 0x7F;
        bool blank = c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
        if (!printable && !blank && !(c == kCtrlZ && i + 1 == bytes.size())) return false;
    }
    return true;
}

bool read_program(const std::string& name, uint32_t coresize, uint32_t max_length, bool rules86, Program& out,
                  std::string& path, std::FILE* messages) {
    std::FILE* in = open_program(name, path, messages);
    if (!in) return false;
    if (is_loadfile_name(path)) return read_loadfile(in, path, coresize, max_length, rules86, out, messages);
    std::string error;
    if (is_source_name(path)) {
        std::string text, object;
        errno = 0;
        bool read = read_all(in, text, std::string::npos);
        int err = errno ? errno : EIO;
        std::fclose(in);
        if (!read) {
            say(messages, path + ": cannot be read: " + std::strerror(err));
            return false;
        }
        std::string why = assemble_in_memory(text, path, messages, object);
        if (!why.empty()) {
            say(messages, path + ": " + why);
            return false;
        }
        if (!load_program(object, coresize, max_length, out, error)) {
            say(messages, path + ": " + error);
            return false;
        }
        return true;
    }
    bool loaded = load_program(in, coresize, max_length, out, error);
    if (!loaded) {
        // A source under another name: point to the assembler.
        std::string sample;
        if (std::fseek(in, 0, SEEK_SET) == 0 && read_all(in, sample, kTextSample) &&
            looks_like_text(sample.substr(0, kTextSample)))
            error += std::string("; it looks like a Redcode source, which branta assembles (or give it a name "
                                 "ending in ") + kSourceExtension + ")";
        say(messages, path + ": " + error);
    }
    std::fclose(in);
    return loaded;
}

}  // namespace brant
