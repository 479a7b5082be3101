// BRANTM's handlers of SIGINT and SIGTERM: they set a flag and nothing else.
#include "mars/front/signals.h"

#include <signal.h>

namespace brant {

namespace {

// The one global of BRANTM: a signal handler is given nothing but the signal's number, so the
// flag it sets must be reachable without arguments. A lock-free atomic is safe to store into from
// a handler; the library never installs handlers, and reads the flag only through the pointer
// its caller hands it.
std::atomic<bool> g_signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void on_stop_signal(int) { g_signalled.store(true, std::memory_order_relaxed); }

}  // namespace

const std::atomic<bool>* stop_on_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (int signal : {SIGINT, SIGTERM}) {
        // A signal ignored when BRANTM started (as a shell ignores SIGINT for a command it runs in
        // the background) stays ignored.
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
    return &g_signalled;
}

}  // namespace brant
