#pragma once
// Drives the periodic tick of all windows (every 40 ms by default). Targets
// register a timer with an interval and a priority; each tick of the
// manager's period counts every timer down and sends event 2 (Events::kTick)
// to the targets whose interval has run out, highest priority first. A
// target may remove its own timer, or any other, from inside its tick.
#include "uia/loop/AbstractEventTimerManagerOsBridge.h"
#include "uia/loop/EventTimer.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Lumo::UIA {

class EventTimerManager {
public:
    // The clock in 100-ns units.
    using Now = std::function<std::uint64_t()>;
    // Data of the tick event.
    struct tTick {
        EventTimer* timer;
        int interval;
        int period;
    };
    static constexpr int kDefaultPeriod = 40;

    // A missing clock means the steady clock. The manager registers itself
    // process-wide (current()) for its lifetime.
    explicit EventTimerManager(std::unique_ptr<AbstractEventTimerManagerOsBridge> bridge,
                               Now now = {});
    ~EventTimerManager();
    EventTimerManager(const EventTimerManager&) = delete;
    EventTimerManager& operator=(const EventTimerManager&) = delete;

    static EventTimerManager* current();

    int period() const { return m_period; }
    // Only while there are no timers, and never to 0.
    void setPeriod(int milliseconds);

    // The interval a timer gets: the period for anything up to it, otherwise
    // the nearest multiple of the period (an exact half rounds down).
    static int roundInterval(int interval, int period);

    EventTimer* addTimer(EventTarget* target, int interval, std::int32_t priority);
    void removeTimer(EventTimer* timer);
    bool hasTimers() const { return m_head != nullptr; }
    EventTimer* firstTimer() const { return m_head; }

    void tick();
    // Runs a tick at once when the last one is more than two periods ago.
    void catchUp();
    std::uint64_t lastTick() const { return m_lastTick; }

private:
    void tickTimer(EventTimer* timer);
    void unlink(EventTimer* timer);
    void sweepRemoved();

    std::unique_ptr<AbstractEventTimerManagerOsBridge> m_bridge;
    Now m_now;
    int m_period = kDefaultPeriod;
    std::uint64_t m_lastTick = 0;
    EventTimer* m_head = nullptr;
    EventTimer* m_tail = nullptr;
    int m_tickDepth = 0;
};

} // namespace Lumo::UIA
