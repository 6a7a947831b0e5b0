#pragma once
// Runs calls after a delay on one helper thread, in due order. The virtual
// controller uses it for what a real device does by itself after a while:
// leaving the bus, coming back, completing a slow request.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace Lumo::Lhl2 {

class DelayedCalls {
public:
    DelayedCalls();
    // Drops the calls not yet run and joins the thread.
    ~DelayedCalls();
    DelayedCalls(const DelayedCalls&) = delete;
    DelayedCalls& operator=(const DelayedCalls&) = delete;

    // Runs call after the delay (already scaled by the caller).
    void post(std::chrono::nanoseconds delay, std::function<void()> call);
    void clear();
    // Waits until no call is due or running (for tests and shutdown).
    void drain();

private:
    void run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> m_calls;
    bool m_running = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace Lumo::Lhl2
