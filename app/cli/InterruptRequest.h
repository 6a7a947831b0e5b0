#pragma once
// Ctrl-C during an update must not cut the transfer: while installed, SIGINT
// and SIGTERM only set a flag that the updater checks and then asks the
// user, as the window does on close.
namespace Lumo::Cli {

class InterruptRequest {
public:
    InterruptRequest();
    ~InterruptRequest();
    InterruptRequest(const InterruptRequest&) = delete;
    InterruptRequest& operator=(const InterruptRequest&) = delete;

    // True once per signal received.
    bool take();
};

} // namespace Lumo::Cli
