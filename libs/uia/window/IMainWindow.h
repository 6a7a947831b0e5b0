#pragma once
// What the application needs from its main window. The window layer's
// standalone window implements it and registers itself with
// Application::setMainWindow when its system window is created.
#include <cstdint>

namespace Lumo::UIA {

class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    // Queues the command for the window; it reaches the window (and from
    // there the application) as event 1200 on a later turn of the loop.
    virtual void postCommand(std::uint32_t commandId) = 0;
    // Destroys the system window (the application is quitting).
    virtual void destroyNativeWindow() = 0;
    // Restores the window when it is minimised or hidden and brings it to
    // the front (a second instance asked for it).
    virtual void raise() = 0;
};

} // namespace Lumo::UIA
