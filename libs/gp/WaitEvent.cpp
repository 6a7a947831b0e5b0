/*
 * Manual-reset events that all share one function-local mutex and condition variable. set() flips
 * the flag under the lock and wakes every waiter, and each waiter re-checks its own flags through
 * a predicate. waitFor() is waitAny() over a single event.
 */
#include "gp/WaitEvent.h"

#include <condition_variable>
#include <mutex>

namespace Lumo::GP {
namespace {

// One lock and condition for all events: waits are few and short, and a
// shared condition lets one waiter watch several events.
std::mutex& lock() {
    static std::mutex m;
    return m;
}
std::condition_variable& signal() {
    static std::condition_variable c;
    return c;
}

int firstSet(std::initializer_list<const WaitEvent*> events) {
    int i = 0;
    for (const WaitEvent* e : events) {
        // Null entries are skipped, and the lowest-index set event wins.
        if (e && e->isSet())
            return i;
        ++i;
    }
    return -1;
}

} // namespace

void WaitEvent::set() {
    {
        std::lock_guard guard(lock());
        // The store happens under the lock so that a waiter between its predicate check and its
        // sleep cannot miss this notify.
        m_set.store(true);
    }
    signal().notify_all();
}

void WaitEvent::reset() {
    std::lock_guard guard(lock());
    m_set.store(false);
}

bool WaitEvent::isSet() const {
    return m_set.load();
}

bool WaitEvent::waitFor(std::chrono::nanoseconds timeout) const {
    return waitAny({this}, timeout) == 0;
}

void WaitEvent::wait() const {
    std::unique_lock guard(lock());
    signal().wait(guard, [this] { return m_set.load(); });
}

int WaitEvent::waitAny(std::initializer_list<const WaitEvent*> events,
                       std::chrono::nanoseconds timeout) {
    std::unique_lock guard(lock());
    int found = -1;
    // The predicate records the index each time it runs. If the time-out passes, wait_for checks
    // once more, so found ends up -1 only when no event was set.
    signal().wait_for(guard, timeout, [&] { return (found = firstSet(events)) >= 0; });
    return found;
}

} // namespace Lumo::GP
