#pragma once
// Ctrl-C during an update must not cut the transfer: while installed, SIGINT,
// SIGTERM and SIGHUP only set a flag that the updater checks. For SIGINT it
// asks the user, as the window does on close; SIGTERM (a script or service
// manager) and SIGHUP (the terminal closed, the SSH session lost) are stop
// requests that need no answer: the transfer finishes, then the program ends
// with the result it got.
namespace Lumo::Cli {

class InterruptRequest {
public:
    InterruptRequest();
    ~InterruptRequest();
    InterruptRequest(const InterruptRequest&) = delete;
    InterruptRequest& operator=(const InterruptRequest&) = delete;

    enum eKind { eNone, eInterrupt, eTerminate };
    // The signal received since the last call, once.
    eKind take();
};

} // namespace Lumo::Cli
