#pragma once
// Keeps the window answering while a device operation blocks. A scan, the
// switch into DFU mode (a detach, a 5 s pause and up to 15 searches a second
// apart) and the search for a controller in DFU mode can each take many
// seconds; a window whose thread stands still that long is greyed out by the
// desktop and offered for killing, which nobody should be invited to do near
// a firmware update.
//
// run() calls the operation on a helper thread and turns the application's
// loop (repaints, timers, the desktop's pings) until it returns, then hands
// back its result (or rethrows its exception) on the calling thread. The
// caller sees an ordinary blocking call, so the wizard's screen sequence
// stays as it is. While an operation runs, busy() holds, and the window
// holds back input to the wizard (FirmwareUpdaterWindow): the previous
// screen stays and clicks do nothing.
//
// Only one operation runs at a time, and nothing else calls the update
// logic meanwhile, so the logic is never used from two threads at once.
// When the application quits during an operation, run() waits for it (the
// logic's waits are bounded) before it returns.
#include <atomic>
#include <boost/function.hpp>
#include <exception>
#include <functional>
#include <thread>

namespace Lumo {

namespace UIA {
class Application;
}

class DeviceOperationRunner {
public:
    // Without an application every operation runs on the calling thread.
    explicit DeviceOperationRunner(UIA::Application* application);
    // Waits for an operation started with start().
    ~DeviceOperationRunner();
    DeviceOperationRunner(const DeviceOperationRunner&) = delete;
    DeviceOperationRunner& operator=(const DeviceOperationRunner&) = delete;

    // The operation's result. A call while another operation runs is a
    // programming error: it returns false without calling.
    bool run(const boost::function<bool()>& operation);
    // The same operation, to be run through run().
    boost::function<bool()> wrap(boost::function<bool()> operation);
    // Runs the operation on the helper thread without waiting for it;
    // whenDone runs on the loop's thread after it. Its exception is dropped.
    void start(std::function<void()> operation, std::function<void()> whenDone);

    bool busy() const { return m_busy; }
    // Operations that have ended so far.
    int completed() const { return m_completed; }
    // Waits for an operation started with start() whose end the loop has
    // not seen (the loop stopped turning); its whenDone does not run.
    void waitForHelper();
    // Runs on the loop's thread after each operation has ended (for a quit
    // that waited for it).
    void setAfterOperation(std::function<void()> call) { m_after = std::move(call); }
    // Runs on the calling thread when busy() turns true and when it turns
    // false again (for the busy cursor).
    void setBusyChanged(std::function<void(bool)> call) { m_busyChanged = std::move(call); }

private:
    void finish();
    void setBusy(bool busy);

    UIA::Application* m_application;
    bool m_busy = false;
    int m_completed = 0;
    std::thread m_helper;
    std::function<void()> m_after;
    std::function<void(bool)> m_busyChanged;
};

} // namespace Lumo
