/*
 * Keeps the timers in a doubly linked list ordered by descending priority and counts them down on
 * each tick that the bridge delivers; the bridge runs only while the list is non-empty. Removal
 * during a tick is deferred: the tick depth and each node's busy count turn it into a mark, and
 * the outermost tick sweeps the marked nodes afterwards.
 */
#include "uia/loop/EventTimerManager.h"

#include "uia/loop/EventTarget.h"
#include "uia/loop/EventTypes.h"

#include <chrono>

namespace Lumo::UIA {
namespace {

EventTimerManager* g_current = nullptr;

std::uint64_t steadyNow() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 100);
}

// Keeps a counter raised for a scope, also when a target's handler throws.
struct Raised {
    explicit Raised(std::int32_t& c) : counter(c) { ++counter; }
    ~Raised() { --counter; }
    std::int32_t& counter;
};

} // namespace

EventTimerManager::EventTimerManager(std::unique_ptr<AbstractEventTimerManagerOsBridge> bridge,
                                     Now now)
    : m_bridge(std::move(bridge)), m_now(now ? std::move(now) : Now(steadyNow)) {
    // Points the bridge at this manager so that its system timer reaches tick().
    m_bridge->serve(this);
    m_lastTick = m_now();
    if (!g_current)
        g_current = this;
}

EventTimerManager::~EventTimerManager() {
    if (m_head)
        m_bridge->stop();
    if (g_current == this)
        g_current = nullptr;
    while (m_head) {
        EventTimer* next = m_head->next;
        delete m_head;
        m_head = next;
    }
}

EventTimerManager* EventTimerManager::current() {
    return g_current;
}

void EventTimerManager::setPeriod(int milliseconds) {
    if (!m_head && milliseconds != 0)
        m_period = milliseconds;
}

int EventTimerManager::roundInterval(int interval, int period) {
    if (interval <= period)
        return period;
    // Period 40: interval 100 gives down 80, and 80 + 20 is not below 100, so the result is 80;
    // interval 101 gives 120.
    int down = interval - interval % period;
    return down + period / 2 < interval ? down + period : down;
}

EventTimer* EventTimerManager::addTimer(EventTarget* target, int interval, std::int32_t priority) {
    auto* timer = new EventTimer;
    timer->interval = roundInterval(interval, m_period);
    timer->remaining = timer->interval;
    timer->priority = priority;
    timer->target = target;

    bool wasEmpty = m_head == nullptr;
    EventTimer* before = m_head;
    // Skipping nodes of equal priority puts the new timer after them, so equal priorities tick in
    // the order they were added.
    while (before && before->priority >= priority)
        before = before->next;
    timer->next = before;
    timer->previous = before ? before->previous : m_tail;
    (timer->previous ? timer->previous->next : m_head) = timer;
    (before ? before->previous : m_tail) = timer;

    if (wasEmpty)
        m_bridge->start(m_period);
    return timer;
}

void EventTimerManager::removeTimer(EventTimer* timer) {
    if (!timer)
        return;
    // While a tick walks the list no node goes away under it: the walk
    // deletes the marked nodes when it is done.
    if (timer->busy > 0 || m_tickDepth > 0) {
        timer->removed = true;
        return;
    }
    unlink(timer);
    delete timer;
    if (!m_head)
        m_bridge->stop();
}

void EventTimerManager::unlink(EventTimer* timer) {
    (timer->previous ? timer->previous->next : m_head) = timer->next;
    (timer->next ? timer->next->previous : m_tail) = timer->previous;
}

void EventTimerManager::tick() {
    m_lastTick = m_now();
    {
        Raised walking(m_tickDepth);
        for (EventTimer* timer = m_head; timer;) {
            // The next node is read before the handler runs, so a timer inserted right behind the
            // current one during the walk is first reached on the next tick.
            EventTimer* next = timer->next;
            if (!timer->removed)
                tickTimer(timer);
            timer = next;
        }
    }
    // A tick nested inside a handler leaves the sweep to the outermost one.
    if (m_tickDepth == 0)
        sweepRemoved();
}

void EventTimerManager::tickTimer(EventTimer* timer) {
    Raised busy(timer->busy);
    timer->remaining -= m_period;
    if (timer->remaining >= 1)
        return;
    // The test means remaining is below minus half a period. With period 40 and interval 80,
    // remaining -60 gives 40 < 120, so the timer skips and waits 20 ms; remaining -20 gives 40 <
    // 40, which is false, so it fires.
    if (m_period < -2 * timer->remaining) {
        // Late by more than half a period: skip this tick.
        timer->remaining += timer->interval;
        if (timer->remaining == 0)
            timer->remaining = timer->interval;
        return;
    }
    timer->remaining = timer->interval;
    tTick data{timer, timer->interval, m_period};
    timer->target->sendEvent(Events::kTick, &data);
}

void EventTimerManager::sweepRemoved() {
    bool hadTimers = m_head != nullptr;
    for (EventTimer* timer = m_head; timer;) {
        EventTimer* next = timer->next;
        // Nodes still busy in a tick further up the stack stay until a later sweep.
        if (timer->removed && timer->busy <= 0) {
            unlink(timer);
            delete timer;
        }
        timer = next;
    }
    if (hadTimers && !m_head)
        m_bridge->stop();
}

void EventTimerManager::catchUp() {
    std::uint64_t elapsed = m_now() - m_lastTick;
    // Elapsed is in 100-ns units, so ÷ 10000 gives milliseconds. With period 40, 85 ms since the
    // last tick exceeds 80 and runs a tick.
    if (elapsed / 10000 > static_cast<std::uint64_t>(2 * m_period))
        tick();
}

} // namespace Lumo::UIA
