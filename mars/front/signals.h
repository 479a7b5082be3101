// Stopping a run on SIGINT or SIGTERM: BRANTM's handlers, and the flag they set for the run.
#pragma once

#include <atomic>

namespace brant {

// Installs handlers of SIGINT and SIGTERM that set the flag returned, which a run reads as its
// stop flag (RunHooks::stop). A handler gives its signal back its default action as it runs, so
// a second signal ends the program at once. A signal ignored at the start stays ignored.
const std::atomic<bool>* stop_on_signals();

}  // namespace brant
