#pragma once
// The application as the module and the windows see it.
#include <cstdint>
#include <functional>

namespace Lumo::UIA {

class AppModule;
class EventTimerManager;

class IApplication {
public:
    using Call = std::function<void()>;

    virtual ~IApplication() = default;
    virtual void setAppModule(AppModule* module) = 0;
    // Runs the message loop until the application quits; returns 0.
    virtual int run() = 0;
    virtual bool initialize() = 0;
    virtual void terminate(bool created) = 0;
    virtual void quit() = 0;
    // The one entry for other threads: runs the call on the main thread,
    // after the calls posted before it. An empty call raises
    // std::bad_function_call when its turn comes.
    virtual void postToMainThread(Call call) = 0;
    virtual void setTimerPeriod(int milliseconds) = 0;
    virtual EventTimerManager& eventTimerManager() = 0;
    // A one-shot timer: the call runs once on the main thread after the
    // interval (microseconds, rounded down to milliseconds).
    virtual void startTimer(std::uint64_t& id, std::uint64_t intervalMicroseconds, Call call) = 0;
    // Harmless for a timer that already fired or was stopped.
    virtual void stopTimer(std::uint64_t id) = 0;
};

} // namespace Lumo::UIA
