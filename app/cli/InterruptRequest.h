#pragma once
// Ctrl-C during an update must not cut the transfer: while installed, SIGINT
// and SIGTERM only set a flag that the updater checks. For SIGINT it asks
// the user, as the window does on close; SIGTERM (a script or service
// manager) is a stop request that needs no answer.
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
