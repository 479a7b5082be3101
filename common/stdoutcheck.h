// Turns a failed write to standard output into a message and a failing exit status.
#pragma once

namespace brant {

// Flushes standard output. If anything written to it was lost, prints
// "<program>: error writing output" on standard error and returns kExitFailure (20); otherwise returns `status`.
int finish_stdout(const char* program, int status);

}  // namespace brant
