#pragma once
// The updater's window: a widget-toolkit window over a standalone system
// window that holds back the mouse and the keyboard while the application
// says so (a device operation runs: the screen stays as it is and clicks do
// nothing), gives the keys to the wizard while no widget has the focus,
// counts the requests to bring it to the front (a second instance
// asks for that) and tells its owner when it goes away.
#include "lwl/Window.h"
#include "uia/window/StandaloneWindow.h"

#include <cstdint>
#include <functional>

namespace Lumo {

class FirmwareUpdaterWindow : public Lwl::Window<UIA::StandaloneWindow> {
public:
    FirmwareUpdaterWindow(std::function<bool()> holdInput, std::function<void()> gone);
    ~FirmwareUpdaterWindow() override;

    bool handleEvent(std::uint32_t type, void* data) override;

    int raiseCount() const { return m_raised; }

private:
    static bool isInput(std::uint32_t type);

    std::function<bool()> m_holdInput;
    std::function<void()> m_gone;
    int m_raised = 0;
};

} // namespace Lumo
