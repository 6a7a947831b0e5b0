#pragma once
// The machinery under the application's message loop: calls posted from any
// thread, one-shot timers, periodic timers (the window tick), and the wait
// for the next SDL event.
//
// Waiting: SDL waits for events without polling only on a desktop video
// driver with a window on screen; otherwise SDL_WaitEventTimeout checks its
// queue every millisecond. So the loop waits in SDL_WaitEventTimeout while
// one of its windows is shown, and otherwise on its own condition variable,
// woken by posted calls and timers, looking at SDL's queue at least every
// 100 ms.
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace Lumo::UIA::DETAIL {

class MainLoopSDL {
public:
    using Call = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    MainLoopSDL();
    ~MainLoopSDL();
    MainLoopSDL(const MainLoopSDL&) = delete;
    MainLoopSDL& operator=(const MainLoopSDL&) = delete;

    // Any thread. The call runs on the loop's thread after every call posted
    // before it.
    void post(Call call);
    bool hasPostedCalls() const;
    // Runs the calls posted so far, in order; calls they post run on a later
    // turn. When a call throws, the calls behind it stay queued.
    void runPostedCalls();

    // One-shot timers; ids count up from 0.
    std::uint64_t startTimer(std::chrono::milliseconds interval, Call call);
    void stopTimer(std::uint64_t id);
    std::size_t pendingTimers() const;
    // Periodic timers; ids count up from 1.
    std::uint64_t startPeriodic(std::chrono::milliseconds period, Call call);
    void stopPeriodic(std::uint64_t id);
    // Fires every timer that is due.
    void runDueTimers();

    // Waits until an SDL event arrives (true, in event), a call is posted or
    // a timer is due (false).
    bool wait(SDL_Event& event);
    // Follows which windows are on screen; every SDL event passes here.
    void observe(const SDL_Event& event);
    std::uint32_t wakeEventType() const { return m_wakeType; }

    // Every SDL event the application's loop does not keep for itself goes
    // to the windows first and then here (for platform code that needs
    // window-system events of its own, such as SDL_SYSWMEVENT).
    using NativeEventHandler = std::function<void(const SDL_Event&)>;
    void setNativeEventHandler(NativeEventHandler handler) { m_nativeHandler = std::move(handler); }
    const NativeEventHandler& nativeEventHandler() const { return m_nativeHandler; }

private:
    struct tTimer {
        Clock::time_point due;
        Call call;
    };
    struct tPeriodic {
        std::chrono::milliseconds period;
        Clock::time_point due;
        Call call;
    };

    std::optional<Clock::time_point> nextDue() const;
    bool sdlWaitsWithoutPolling();

    std::uint32_t m_wakeType = 0;

    mutable std::mutex m_callLock;
    std::condition_variable m_callPosted;
    std::deque<Call> m_pending;
    std::deque<Call> m_running;

    mutable std::mutex m_timerLock;
    std::map<std::uint64_t, tTimer> m_timers;
    std::uint64_t m_nextTimerId = 0;

    std::map<std::uint64_t, tPeriodic> m_periodic;
    std::uint64_t m_nextPeriodicId = 1;

    std::set<std::uint32_t> m_shownWindows;

    NativeEventHandler m_nativeHandler;
};

} // namespace Lumo::UIA::DETAIL
