// The watcher's thread polls the descriptor beside an eventfd that only stop
// writes; the eventfd stays readable from then on, so every later poll of
// the thread (the handler's waitReadable included) ends at once.
#include "gp/FdWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace Lumo::GP {

// Stopping first keeps the thread and the eventfd from outliving the object that the thread's
// lambda points to.
FdWatcher::~FdWatcher() {
    stop();
}

// Refuses while a thread is still joinable, including one whose handler returned false and that is
// waiting in waitForStop until stop is called. A fresh stop_source is made on each start, so a
// stop requested on an earlier run does not mark the new one as stopped.
bool FdWatcher::start(int fd, Handler handler) {
    if (m_thread.joinable())
        return false;
    m_wake = ::eventfd(0, EFD_CLOEXEC);
    if (m_wake < 0)
        return false;
    m_stop = std::stop_source();
    try {
        // The handler is moved into the lambda. If the thread cannot be created, the eventfd made
        // just above is closed again, so a failed start leaves nothing open.
        m_thread = std::thread([this, fd, handler = std::move(handler)] { run(fd, handler); });
    } catch (const std::system_error&) {
        ::close(m_wake);
        m_wake = -1;
        return false;
    }
    return true;
}

void FdWatcher::stop() {
    if (!m_thread.joinable())
        return;
    // The stop is requested before the eventfd is written, so a handler blocked on stopToken wakes
    // even when it is not inside a poll. The write's result is ignored.
    m_stop.request_stop();
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(m_wake, &one, sizeof one);
    m_thread.join();
    ::close(m_wake);
    m_wake = -1;
}

bool FdWatcher::waitReadable(int fd, std::chrono::milliseconds timeout) const {
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(fds, 2, static_cast<int>(timeout.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // A time-out (0) or a stop returns false even when fd is readable at the same moment. An
        // error or hang-up without POLLIN also gives false.
        if (ready <= 0 || fds[1].revents)
            return false;
        return (fds[0].revents & POLLIN) != 0;
    }
}

void FdWatcher::run(int fd, const Handler& handler) {
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        // The stop flag is checked as well, so a stop requested while a handler call was running
        // ends the loop on the next wake.
        if (ready < 0 || fds[1].revents || m_stop.stop_requested())
            return;
        if (fds[0].revents == 0)
            continue;
        // POLLNVAL counts as closed too, so a descriptor closed under the watcher is reported as
        // eClosed rather than spinning.
        const bool closed = fds[0].revents & (POLLERR | POLLHUP | POLLNVAL);
        if (!handler(closed ? eReady::eClosed : eReady::eReadable)) {
            waitForStop();
            return;
        }
    }
}

void FdWatcher::waitForStop() const {
    pollfd wake = {m_wake, POLLIN, 0};
    // The wait ends on a stop request, on a poll error other than EINTR, or once the eventfd turns
    // readable.
    while (!m_stop.stop_requested() && (::poll(&wake, 1, -1) >= 0 || errno == EINTR) &&
           !wake.revents) {
    }
}

} // namespace Lumo::GP
