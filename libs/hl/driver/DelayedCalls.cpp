/*
 * Runs posted calls on one helper thread in due-time order, with calls due at the same time in
 * posting order. Every member shares one mutex and one condition variable.
 */
#include "hl/driver/DelayedCalls.h"

namespace Lumo::Lhl2 {

DelayedCalls::DelayedCalls() : m_thread([this] { run(); }) {}

DelayedCalls::~DelayedCalls() {
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
        // Pending calls are dropped; a call already running finishes before join returns.
        m_calls.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void DelayedCalls::post(std::chrono::nanoseconds delay, std::function<void()> call) {
    {
        std::lock_guard lock(m_lock);
        m_calls.emplace(std::chrono::steady_clock::now() + delay, std::move(call));
    }
    m_wake.notify_all();
}

void DelayedCalls::clear() {
    std::lock_guard lock(m_lock);
    m_calls.clear();
}

void DelayedCalls::drain() {
    std::unique_lock lock(m_lock);
    // Run notifies after every call, so this wakes once the map is empty and nothing is running.
    m_wake.wait(lock, [this] { return m_stop || (m_calls.empty() && !m_running); });
}

void DelayedCalls::run() {
    std::unique_lock lock(m_lock);
    while (!m_stop) {
        if (m_calls.empty()) {
            m_wake.wait(lock);
            continue;
        }
        auto first = m_calls.begin();
        const auto due = first->first; // a copy: the entry may go while we wait
        if (due > std::chrono::steady_clock::now()) {
            // Loops after waking, because a post may have added an earlier call.
            m_wake.wait_until(lock, due);
            continue;
        }
        // Moved out and erased before unlocking, so post or clear from inside the call, or from
        // another thread, cannot touch it.
        auto call = std::move(first->second);
        m_calls.erase(first);
        m_running = true;
        lock.unlock();
        call();
        lock.lock();
        m_running = false;
        m_wake.notify_all();
    }
}

} // namespace Lumo::Lhl2
