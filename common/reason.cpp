// The one form of the reasons given on standard error.
#include "common/reason.h"

#include <cstdio>
#include <cstring>

namespace brant {

void tell_reason(const char* program, const std::string& name, const std::string& reason) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s: %s\n", program, name.c_str(), reason.c_str());
}

void tell_reason(const char* program, const std::string& name, int err) {
    tell_reason(program, name, std::strerror(err));
}

}  // namespace brant
