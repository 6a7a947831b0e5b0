#pragma once
// The system timer behind an EventTimerManager: started with the manager's
// period while the manager has timers, it calls the manager's tick().
namespace Lumo::UIA {

class EventTimerManager;

class AbstractEventTimerManagerOsBridge {
public:
    virtual ~AbstractEventTimerManagerOsBridge() = default;
    // Does nothing when already running.
    virtual void start(int periodMilliseconds) = 0;
    virtual void stop() = 0;

    void serve(EventTimerManager* manager) { m_manager = manager; }

protected:
    EventTimerManager* m_manager = nullptr;
};

} // namespace Lumo::UIA
