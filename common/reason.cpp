// The one form of the reasons given on standard error.
#include "common/reason.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace brant {

// The overloads narrow down to the one that takes a stream, which flushes standard output and
// writes the line; the others only build its text. refuse prints nothing and leaves its text in
// the caller's string.
void tell(const char* program, const std::string& message) { tell(stderr, program, message); }

void tell(std::FILE* out, const char* program, const std::string& message) {
    std::fflush(stdout);
    std::fprintf(out, "%s: %s\n", program, message.c_str());
}

void tell_reason(const char* program, const std::string& name, const std::string& reason) {
    tell(program, name + ": " + reason);
}

void tell_reason(const char* program, const std::string& name, int err) {
    tell_reason(program, name, std::strerror(err));
}

bool refuse(std::string& error, const char* format, ...) {
    char text[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    // Assigned only after the formatting is done, so an argument may point into `error` itself.
    error = text;
    return false;
}

}  // namespace brant
