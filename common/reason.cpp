// The one form of the reasons given on standard error.
#include "common/reason.h"

#include <cstdio>
#include <cstring>

namespace brant {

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

}  // namespace brant
