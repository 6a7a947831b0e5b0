#include "InterruptRequest.h"

#include <atomic>
#include <csignal>

namespace Lumo::Cli {
namespace {

// Taken with one exchange, so a signal that lands between a read and a reset
// is never lost. Lock-free, so the handler may use it.
std::atomic<int> g_requested{0};
static_assert(std::atomic<int>::is_always_lock_free);
struct sigaction g_oldInt, g_oldTerm, g_oldHangUp;

void onSignal(int signal) {
    g_requested.store(signal == SIGINT ? 1 : 2);
}

} // namespace

InterruptRequest::InterruptRequest() {
    g_requested.store(0);
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &g_oldInt);
    sigaction(SIGTERM, &sa, &g_oldTerm);
    sigaction(SIGHUP, &sa, &g_oldHangUp);
}

InterruptRequest::~InterruptRequest() {
    sigaction(SIGINT, &g_oldInt, nullptr);
    sigaction(SIGTERM, &g_oldTerm, nullptr);
    sigaction(SIGHUP, &g_oldHangUp, nullptr);
}

InterruptRequest::eKind InterruptRequest::take() {
    int requested = g_requested.exchange(0);
    return requested == 2 ? eTerminate : requested == 1 ? eInterrupt : eNone;
}

} // namespace Lumo::Cli
