#pragma once
// What the windows need from the application above them: events passed on
// to it, calls run on a later turn of its loop, its accelerators and menu
// bar, its main window, and its quit and suspend answers. The application
// object implements it and registers itself while it is the process's
// application; the window layer asks current(), null without one, and
// then posts nothing and bubbles nothing.
#include <chrono>
#include <cstdint>
#include <functional>

namespace Lumo::UIA {

class HMenuBar;
class IMainWindow;

class IWindowHost {
public:
    static IWindowHost* current();
    // Null unregisters.
    static void setCurrent(IWindowHost* host);

    virtual ~IWindowHost() = default;

    // Events a window does not handle and passes on: bubbled events, the
    // forwarded range, activation, display changes, the quit query.
    virtual bool sendEvent(std::uint32_t type, void* data) = 0;
    // Runs the call on the main thread, after the calls posted before it.
    virtual void postToMainThread(std::function<void()> call) = 0;
    // The command an accelerator gives the key code (with its modifier
    // bits); 0 for none.
    virtual std::uint32_t acceleratorCommand(std::uint32_t keyCode) = 0;
    // The menu bar each new standalone window receives a copy of.
    virtual HMenuBar& menuBar() = 0;
    virtual IMainWindow* mainWindow() const = 0;
    virtual void setMainWindow(IMainWindow* window) = 0;
    virtual bool quitRequested() const = 0;
    virtual void quit() = 0;
    // Turns the loop (events, posted calls, timers) until done() holds, the
    // application quits or the limit passes; true when done() held. For
    // waits that must keep the windows alive, such as a running drag.
    virtual bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) = 0;
    // The session suspends or resumes the program.
    virtual void onSuspend() = 0;
    virtual void onResume() = 0;
};

} // namespace Lumo::UIA
