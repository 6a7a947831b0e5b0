#pragma once
// A helper thread that watches one file descriptor and runs a handler on
// that thread whenever the descriptor is readable, for the parts of the
// program that wait on the system beside the user-interface thread (device
// notifications, the X11 connection, the single-instance guard's socket).
// The handler usually hands its work to the user-interface thread
// (MainThreadHandOff).
//
// Stopping wakes the thread through an eventfd of its own and joins it.
// A handler that blocks (reads of a slow peer, a wait for the
// user-interface thread) waits through waitReadable or stopToken, so that
// those waits end as soon as the watcher stops as well.
//
// start and stop belong to the owner's thread; the handler's thread may
// call stopRequested, stopToken and waitReadable.
#include <chrono>
#include <functional>
#include <stop_token>
#include <thread>

namespace Lumo::GP {

class FdWatcher {
public:
    // What the descriptor showed: data to read, or an error or hang-up
    // (data may still be buffered).
    enum class eReady { eReadable, eClosed };
    // Runs on the watcher's thread; false ends the watching (the thread
    // then waits, watching nothing, until stop joins it: a thread that ended
    // unjoined would be a leak for the thread checkers when the process
    // ends without destructors, as it does after losing its display).
    using Handler = std::function<bool(eReady)>;

    FdWatcher() = default;
    // Stops the watching.
    ~FdWatcher();
    FdWatcher(const FdWatcher&) = delete;
    FdWatcher& operator=(const FdWatcher&) = delete;

    // Watches fd (not owned; it must stay open until stop) on a new thread.
    // False when the watcher already runs or the eventfd or thread cannot be
    // made. A stopped watcher may start again.
    bool start(int fd, Handler handler);
    // Wakes the thread, also inside waitReadable or a wait on stopToken, and
    // joins it. Harmless when not started or already stopped; never from
    // the handler.
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

    // For the handler: true once stop was called.
    bool stopRequested() const { return m_stop.stop_requested(); }
    // For the handler's waits on a std::condition_variable_any.
    std::stop_token stopToken() const { return m_stop.get_token(); }
    // For the handler: waits until fd is readable; false on time-out, error
    // or hang-up without data, or when the watcher stops.
    bool waitReadable(int fd, std::chrono::milliseconds timeout) const;

private:
    void run(int fd, const Handler& handler);
    void waitForStop() const;

    std::stop_source m_stop{std::nostopstate};
    int m_wake = -1;
    std::thread m_thread;
};

} // namespace Lumo::GP
