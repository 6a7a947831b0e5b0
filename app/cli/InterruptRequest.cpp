#include "InterruptRequest.h"

#include <csignal>

namespace Lumo::Cli {
namespace {

volatile std::sig_atomic_t g_requested = 0;
struct sigaction g_oldInt, g_oldTerm;

void onSignal(int signal) { g_requested = signal == SIGTERM ? 2 : 1; }

} // namespace

InterruptRequest::InterruptRequest() {
    g_requested = 0;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &g_oldInt);
    sigaction(SIGTERM, &sa, &g_oldTerm);
}

InterruptRequest::~InterruptRequest() {
    sigaction(SIGINT, &g_oldInt, nullptr);
    sigaction(SIGTERM, &g_oldTerm, nullptr);
}

InterruptRequest::eKind InterruptRequest::take() {
    int requested = g_requested;
    g_requested = 0;
    return requested == 2 ? eTerminate : requested == 1 ? eInterrupt : eNone;
}

} // namespace Lumo::Cli
