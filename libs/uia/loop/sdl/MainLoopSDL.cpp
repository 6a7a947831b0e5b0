/*
 * Holds the loop's posted calls under one mutex, its one-shot timers under another and its
 * periodic timers without a lock, and decides how to wait for SDL. post() wakes both SDL's wait
 * and the condition variable. The set of shown windows that observe() keeps decides whether wait()
 * blocks in SDL or on the condition variable.
 */
#include "uia/loop/sdl/MainLoopSDL.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Lumo::UIA::DETAIL {
namespace {

using namespace std::chrono;

// The longest the condition-variable wait lasts before SDL's queue is polled again.
constexpr milliseconds kIdleLook{100};
constexpr int kLongestSdlWait = 1000;

std::uint32_t wakeType() {
    // Registered once per process; SDL hands out each type only once.
    static const std::uint32_t type = SDL_RegisterEvents(1);
    return type;
}

int millisecondsUntil(MainLoopSDL::Clock::time_point when) {
    auto left = duration_cast<microseconds>(when - MainLoopSDL::Clock::now()).count();
    if (left <= 0)
        return 0;
    // Rounds up to whole milliseconds so the wait never ends before the due time: 1500 µs gives 2
    // ms. The result is capped at 1000 ms.
    return static_cast<int>(std::min<long long>((left + 999) / 1000, kLongestSdlWait));
}

} // namespace

MainLoopSDL::MainLoopSDL() {
    // The application takes the signals itself (SIGINT, SIGTERM, SIGHUP):
    // SDL's own handlers would turn two of them into SDL_QUIT.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("SDL events: ") + SDL_GetError());
    m_wakeType = wakeType();
    // SDL_RegisterEvents returns (Uint32)-1 when no user event types are left. The subsystem is
    // released here because a constructor that throws runs no destructor.
    if (m_wakeType == static_cast<std::uint32_t>(-1)) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        throw std::runtime_error("SDL events: no user event type left");
    }
}

MainLoopSDL::~MainLoopSDL() {
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void MainLoopSDL::post(Call call) {
    bool wake;
    {
        std::lock_guard lock(m_callLock);
        wake = m_pending.empty();
        m_pending.push_back(std::move(call));
    }
    // Only the post that finds the queue empty wakes the loop; later posts ride on the wake
    // already sent.
    if (!wake)
        return;
    m_callPosted.notify_one();
    // Breaks an SDL_WaitEventTimeout in progress.
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = m_wakeType;
    SDL_PushEvent(&event);
}

bool MainLoopSDL::hasPostedCalls() const {
    if (!m_running.empty())
        return true;
    std::lock_guard lock(m_callLock);
    return !m_pending.empty();
}

void MainLoopSDL::runPostedCalls() {
    // New calls are taken only once the previous batch is done, so calls left behind by a throwing
    // call run before newer ones. The lock is released while calls run, so they can post.
    if (m_running.empty()) {
        std::lock_guard lock(m_callLock);
        m_running.swap(m_pending);
    }
    while (!m_running.empty()) {
        // Popped before it runs, so a call that throws is not run again.
        Call call = std::move(m_running.front());
        m_running.pop_front();
        call();
    }
}

std::uint64_t MainLoopSDL::startTimer(milliseconds interval, Call call) {
    std::lock_guard lock(m_timerLock);
    std::uint64_t id = m_nextTimerId++;
    m_timers[id] = tTimer{Clock::now() + interval, std::move(call)};
    return id;
}

void MainLoopSDL::stopTimer(std::uint64_t id) {
    std::lock_guard lock(m_timerLock);
    m_timers.erase(id);
}

std::size_t MainLoopSDL::pendingTimers() const {
    std::lock_guard lock(m_timerLock);
    return m_timers.size();
}

std::uint64_t MainLoopSDL::startPeriodic(milliseconds period, Call call) {
    std::uint64_t id = m_nextPeriodicId++;
    m_periodic[id] = tPeriodic{period, Clock::now() + period, std::move(call)};
    return id;
}

void MainLoopSDL::stopPeriodic(std::uint64_t id) {
    m_periodic.erase(id);
}

void MainLoopSDL::runDueTimers() {
    const auto now = Clock::now();
    // Due ids are gathered under the lock, and each call runs with the lock released, so a call
    // may start or stop timers. Timers started during this pass wait for the next one.
    std::vector<std::uint64_t> due;
    {
        std::lock_guard lock(m_timerLock);
        for (const auto& [id, timer] : m_timers)
            if (timer.due <= now)
                due.push_back(id);
    }
    for (std::uint64_t id : due) {
        Call call;
        {
            // Out of the table before it runs: every timer fires once.
            std::lock_guard lock(m_timerLock);
            auto it = m_timers.find(id);
            if (it == m_timers.end())
                continue; // stopped by a timer that fired before it
            call = std::move(it->second.call);
            m_timers.erase(it);
        }
        call();
    }

    std::vector<std::uint64_t> periodic;
    for (const auto& [id, timer] : m_periodic)
        if (timer.due <= now)
            periodic.push_back(id);
    for (std::uint64_t id : periodic) {
        auto it = m_periodic.find(id);
        if (it == m_periodic.end())
            continue;
        tPeriodic& timer = it->second;
        // A late timer fires once and then keeps its rhythm from now.
        timer.due += timer.period;
        if (timer.due <= now)
            timer.due = now + timer.period;
        Call call = timer.call; // the call may stop its own timer
        call();
    }
}

std::optional<MainLoopSDL::Clock::time_point> MainLoopSDL::nextDue() const {
    std::optional<Clock::time_point> next;
    {
        std::lock_guard lock(m_timerLock);
        for (const auto& entry : m_timers)
            if (!next || entry.second.due < *next)
                next = entry.second.due;
    }
    for (const auto& entry : m_periodic)
        if (!next || entry.second.due < *next)
            next = entry.second.due;
    return next;
}

bool MainLoopSDL::wait(SDL_Event& event) {
    auto due = nextDue();
    if (hasPostedCalls() || (due && *due <= Clock::now()))
        return SDL_PollEvent(&event) == 1; // work is waiting: do not block

    // The timeout is at least 1 ms, because a timeout of 0 would only poll. With no timer pending,
    // the wait lasts at most 1000 ms.
    if (sdlWaitsWithoutPolling())
        return SDL_WaitEventTimeout(&event, due ? std::max(1, millisecondsUntil(*due))
                                                : kLongestSdlWait) == 1;

    if (SDL_PollEvent(&event) == 1)
        return true;
    auto until = Clock::now() + kIdleLook;
    if (due && *due < until)
        until = *due;
    {
        std::unique_lock lock(m_callLock);
        // The predicate is checked before sleeping, so a call posted before the wait began does
        // not go unnoticed.
        m_callPosted.wait_until(lock, until, [this] { return !m_pending.empty(); });
    }
    return SDL_PollEvent(&event) == 1;
}

void MainLoopSDL::observe(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT)
        return;
    if (event.window.event == SDL_WINDOWEVENT_SHOWN)
        m_shownWindows.insert(event.window.windowID);
    else if (event.window.event == SDL_WINDOWEVENT_HIDDEN)
        m_shownWindows.erase(event.window.windowID);
}

bool MainLoopSDL::sdlWaitsWithoutPolling() {
    if (m_shownWindows.empty())
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // Only the x11 and wayland drivers count here; under any other driver the loop uses its own
    // wait.
    if (!driver || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0))
        return false;
    // Ids whose window is gone or carries the hidden flag are dropped, even without a HIDDEN
    // event.
    for (auto it = m_shownWindows.begin(); it != m_shownWindows.end();) {
        SDL_Window* window = SDL_GetWindowFromID(*it);
        if (!window || (SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN))
            it = m_shownWindows.erase(it);
        else
            ++it;
    }
    return !m_shownWindows.empty();
}

} // namespace Lumo::UIA::DETAIL
