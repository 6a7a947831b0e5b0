#include "gp/InterruptRequest.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Lumo::GP {
namespace {

// Taken with one exchange, so a signal that lands between a read and a reset
// is never lost. Lock-free, so the handler may use it.
std::atomic<int> g_requested{InterruptRequest::eNone};
static_assert(std::atomic<int>::is_always_lock_free);
// The self-pipe's ends; the write end is read by the handler.
std::atomic<int> g_wakeRead{-1};
std::atomic<int> g_wakeWrite{-1};
struct sigaction g_oldInt, g_oldTerm, g_oldHangUp;

void onSignal(int signal) {
    const int saved = errno;
    if (signal == SIGINT) {
        int none = InterruptRequest::eNone;
        g_requested.compare_exchange_strong(none, InterruptRequest::eInterrupt);
    } else {
        g_requested.store(InterruptRequest::eTerminate);
    }
    const char byte = 1;
    // A full pipe already wakes the reader.
    if (const int fd = g_wakeWrite.load(); fd >= 0) [[maybe_unused]]
        auto written = ::write(fd, &byte, 1);
    errno = saved;
}

} // namespace

InterruptRequest::InterruptRequest() {
    g_requested.store(eNone);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        g_wakeRead.store(ends[0]);
        g_wakeWrite.store(ends[1]);
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // A signal during a blocking call (a read of the terminal, a poll)
    // resumes it: the callers look at the request on their own.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, &g_oldInt);
    sigaction(SIGTERM, &sa, &g_oldTerm);
    sigaction(SIGHUP, &sa, &g_oldHangUp);
}

InterruptRequest::~InterruptRequest() {
    sigaction(SIGINT, &g_oldInt, nullptr);
    sigaction(SIGTERM, &g_oldTerm, nullptr);
    sigaction(SIGHUP, &g_oldHangUp, nullptr);
    for (std::atomic<int>* end : {&g_wakeWrite, &g_wakeRead})
        if (const int fd = end->exchange(-1); fd >= 0)
            ::close(fd);
}

InterruptRequest::eKind InterruptRequest::take() {
    // The pipe is emptied before the request is taken: a signal that comes
    // in between leaves a byte behind, so its wake-up is not lost.
    if (const int fd = g_wakeRead.load(); fd >= 0) {
        char bytes[64];
        while (::read(fd, bytes, sizeof bytes) > 0) {
        }
    }
    return static_cast<eKind>(g_requested.exchange(eNone));
}

int InterruptRequest::wakeFd() const {
    return g_wakeRead.load();
}

} // namespace Lumo::GP
