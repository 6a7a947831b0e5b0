#pragma once
// A manual-reset event: set() wakes every waiter and stays signalled until
// reset(). waitAny() waits for the first of several events, which is what a
// request with a completion event and a cancel event needs.
#include <atomic>
#include <chrono>
#include <initializer_list>

namespace Lumo::GP {

class WaitEvent {
public:
    void set();
    void reset();
    bool isSet() const;

    // Waits until the event is set; false when the time-out passed first.
    bool waitFor(std::chrono::nanoseconds timeout) const;
    void wait() const;

    // The index of the first event found set, or -1 when the time-out passed.
    static int waitAny(std::initializer_list<const WaitEvent*> events,
                       std::chrono::nanoseconds timeout);

private:
    std::atomic<bool> m_set{false};
};

} // namespace Lumo::GP
