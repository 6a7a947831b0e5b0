#pragma once
// The application object: owns the message loop of the user-interface
// thread with its one-shot timers, posted calls and the window tick, and
// runs the quit protocol. The program's application derives from it and
// answers the quit query (event 10002) and the hand-overs of a second
// instance (events 10003 and 10006) in its handleEvent.
//
// Quit protocol: the quit command (event 1200 with command 30002) asks the
// application itself with the quit query; when nobody clears the allow
// byte, the main window is destroyed, the quit flag is set and the loop
// ends after the current turn. A quit request from the system (SDL_QUIT,
// SIGINT) goes through the same quit command.
//
// Signals: the current application takes SIGINT, SIGTERM and SIGHUP
// (GP::InterruptRequest) for as long as it exists; they reach its loop as
// events, also while the loop waits. SIGINT is the quit command; SIGTERM and
// SIGHUP are the stop request (event 10010), which a derived application
// answers without asking (an application that does not handle it gets the
// quit command).
#include "uia/application/AcceleratorManagerImplMap.h"
#include "uia/application/IApplication.h"
#include "uia/loop/EventTarget.h"
#include "uia/loop/EventTimerManager.h"
#include "uia/window/HMenuBar.h"
#include "uia/window/IWindowHost.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Lumo::GP {
class FdWatcher;
class InterruptRequest;
} // namespace Lumo::GP

namespace Lumo::UIA {

class IMainWindow;
namespace DETAIL {
class MainLoopSDL;
}

class Application : public EventTarget, public IApplication, public IWindowHost {
public:
    // Starts SDL's event queue. While it exists the application is the
    // process's current application, the windows' host, and the
    // foundation's helper threads hand their work to its loop.
    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* current();

    void setAppModule(AppModule* module) override { m_module = module; }
    AppModule* appModule() const { return m_module; }
    int run() override;
    // Turns the loop (events, posted calls, timers) until done() holds, the
    // application quits or the limit passes; true when done() held. For
    // waits that must keep the windows alive (and for tests that drive
    // windows from outside).
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) override;
    // Fills the display list; true.
    bool initialize() override;
    // Empties the display list.
    void terminate(bool created) override;
    void quit() override;
    void postToMainThread(Call call) override;
    void setTimerPeriod(int milliseconds) override;
    EventTimerManager& eventTimerManager() override { return m_eventTimers; }
    void startTimer(std::uint64_t& id, std::uint64_t intervalMicroseconds, Call call) override;
    void stopTimer(std::uint64_t id) override;

    bool handleEvent(std::uint32_t type, void* data) override;
    bool sendEvent(std::uint32_t type, void* data) override {
        return EventTarget::sendEvent(type, data);
    }

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    IMainWindow* mainWindow() const override { return m_mainWindow; }
    // The standalone window created last registers itself here.
    void setMainWindow(IMainWindow* window) override { m_mainWindow = window; }
    bool quitRequested() const override { return m_quit; }
    // The menu bar each new standalone window receives a copy of (empty in
    // the updater) and the accelerator table its key presses are looked up
    // in while the interaction mode is 1.
    HMenuBar& menuBar() override { return m_menuBar; }
    AcceleratorManagerImplMap& accelerators() { return m_accelerators; }
    std::uint32_t acceleratorCommand(std::uint32_t keyCode) override {
        return m_accelerators.lookUp(keyCode);
    }
    // The session suspends or resumes the program (where the platform
    // reports it to SDL); nothing by default.
    void onSuspend() override {}
    void onResume() override {}

    // The message loop under the application, for platform code (its native
    // event handler sees the window-system events).
    DETAIL::MainLoopSDL& mainLoop() { return *m_loop; }

private:
    void turn();
    void takeSignals();
    void deliverSignal(int kind);

    std::unique_ptr<DETAIL::MainLoopSDL> m_loop;
    // The signals, for the current application: caught, and watched on a
    // helper thread that hands them to the loop.
    std::unique_ptr<GP::InterruptRequest> m_signals;
    std::unique_ptr<GP::FdWatcher> m_signalWatch;
    AppModule* m_module = nullptr;
    std::string m_name;
    IMainWindow* m_mainWindow = nullptr;
    bool m_quit = false;
    EventTimerManager m_eventTimers;
    HMenuBar m_menuBar;
    AcceleratorManagerImplMap m_accelerators;
};

} // namespace Lumo::UIA
