#pragma once
// A lost connection to the display: the X server ended, XWayland crashed,
// an ssh -X session dropped. The window system's library would end the
// process there and then with exit(), running the static destructors while
// the program's other threads still work. Instead the window layer says so
// on stderr, runs the program's hook (what must be finished before the
// process ends) and ends the process with kExitCode without running any
// destructor.
#include <functional>

namespace Lumo::UIA {

class DisplayLoss {
public:
    static constexpr int kExitCode = 1;
    // Runs on the thread that found the connection lost (usually the
    // user-interface thread, whose loop no longer turns); it must not use
    // the user interface. It may block until the program's work is done.
    using Hook = std::function<void()>;

    // Replaces the hook; an empty one removes it.
    static void setBeforeEnd(Hook hook);

    // For the platform half, when a connection to the display named is
    // lost: reports it, runs the hook and ends the process. Another thread
    // that finds a connection lost meanwhile waits for that end; the hook's
    // own thread finding one lost ends the process at once.
    [[noreturn]] static void end(const char* displayName);
};

} // namespace Lumo::UIA
