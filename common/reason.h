// Telling the user why something failed, on standard error: the one writer of the three
// programs' "<program>: ..." messages.
#pragma once

#include <cstdio>
#include <string>

namespace brant {

// Prints "<program>: <message>" and a newline on standard error, after flushing standard output
// so that the two appear in order on a shared terminal.
void tell(const char* program, const std::string& message);

// The same on `out`, where a caller collects standard error's lines (stderr itself, or a test's
// stream).
void tell(std::FILE* out, const char* program, const std::string& message);

// Prints "<program>: <name>: <reason>" and a newline on standard error, after flushing
// standard output so that the two appear in order on a shared terminal.
void tell_reason(const char* program, const std::string& name, const std::string& reason);

// The same with the text of the error number `err`.
void tell_reason(const char* program, const std::string& name, int err);

// Sets `error` to the message made from `format` as printf makes it (at most 255 bytes); returns
// false, so that a check can end with `return refuse(error, ...)`.
bool refuse(std::string& error, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace brant
