// The assembler's facade: one run over a source held in memory, its console and listing
// discarded, its reports kept.
#include "assembler/inmemory.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "assembler/driver.h"
#include "common/objectfile.h"

namespace brant {

namespace {

// A stream that takes every byte and keeps none: the console and the listing nobody reads.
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

}  // namespace

Assembly assemble_source(const std::string& text, const std::string& name, bool warnings) {
    Assembly out;
    std::FILE* sink = open_sink();
    std::FILE* source = open_text(text);
    if (!sink || !source) {
        // Streams in memory fail only for want of memory.
        if (sink) std::fclose(sink);
        if (source) std::fclose(source);
        throw std::bad_alloc();
    }
    {
        auto a = std::make_unique<Assembler>();
        a->diag.console = sink;
        a->diag.ipfile = name;
        a->diag.warnings = warnings;
        a->diag.kept = &out.reports;
        a->source.file = source;
        a->listing = sink;
        assemble(*a);
        out.errors = a->diag.errors;
        out.stopped_early = a->ps.too_many || a->source.read_error != 0;
        if (!out.stopped_early && out.errors == 0) {
            // The bytes BRANTA writes: the same words through the same writer.
            char* bytes = nullptr;
            std::size_t size = 0;
            std::FILE* object = ::open_memstream(&bytes, &size);
            bool written = object && write_words(object, a->image.program.data(), object_words(*a));
            if (object) std::fclose(object);
            std::free(written ? nullptr : bytes);
            if (!written) throw std::bad_alloc();
            out.object.assign(bytes, size);
            std::free(bytes);
        }
    }
    std::fclose(source);
    std::fclose(sink);
    return out;
}

}  // namespace brant
