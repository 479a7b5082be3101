// Telling the user why a file could not be used, on standard error beside the console message.
#pragma once

#include <string>

namespace brant {

// Prints "<program>: <name>: <reason>" and a newline on standard error, after flushing
// standard output so that the two appear in order on a shared terminal.
void tell_reason(const char* program, const std::string& name, const std::string& reason);

// The same with the text of the error number `err`.
void tell_reason(const char* program, const std::string& name, int err);

}  // namespace brant
