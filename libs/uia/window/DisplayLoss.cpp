#include "uia/window/DisplayLoss.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace Lumo::UIA {
namespace {

std::mutex g_hookLock;
// Never destroyed: a connection may also be found lost while the static
// destructors run.
DisplayLoss::Hook& g_hook = *new DisplayLoss::Hook;
std::atomic<bool> g_ending{false};
thread_local bool t_ending = false;

[[noreturn]] void endNow() {
    std::fflush(nullptr);
    _exit(DisplayLoss::kExitCode);
}

} // namespace

void DisplayLoss::setBeforeEnd(Hook hook) {
    std::lock_guard lock(g_hookLock);
    g_hook = std::move(hook);
}

void DisplayLoss::end(const char* displayName) {
    if (t_ending)
        endNow();
    if (g_ending.exchange(true)) {
        // The first thread ends the process.
        for (;;)
            pause();
    }
    t_ending = true;
    std::fprintf(stderr, "%s: lost the connection to the display \"%s\"; the program ends.\n",
                 program_invocation_short_name, displayName ? displayName : "");
    Hook hook;
    {
        std::lock_guard lock(g_hookLock);
        hook = g_hook;
    }
    try {
        if (hook)
            hook();
    } catch (...) {
    }
    endNow();
}

} // namespace Lumo::UIA
