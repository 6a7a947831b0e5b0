#include "wizard/FirmwareUpdaterWindow.h"

#include "uia/loop/EventTypes.h"

namespace Lumo {

namespace Events = UIA::Events;

FirmwareUpdaterWindow::FirmwareUpdaterWindow(std::function<bool()> holdInput,
                                             std::function<void()> gone)
    : m_holdInput(std::move(holdInput)), m_gone(std::move(gone)) {}

FirmwareUpdaterWindow::~FirmwareUpdaterWindow() {
    if (m_gone)
        m_gone();
}

bool FirmwareUpdaterWindow::isInput(std::uint32_t type) {
    return (type >= Events::kMouseButton && type <= Events::kRawMouse) ||
           (type >= Events::kKeyDown && type <= Events::kDeadKey);
}

bool FirmwareUpdaterWindow::handleEvent(std::uint32_t type, void* data) {
    if (type == Events::kMovedToTop)
        ++m_raised;
    if (isInput(type) && m_holdInput && m_holdInput())
        return true;
    // Keys go to the focus widget and its ancestors; before the first click,
    // and after the clicked widget was hidden, nothing has the focus, and the
    // root (the wizard, which works the buttons by keys) takes it.
    if (type >= Events::kKeyDown && type <= Events::kDeadKey && !pane().focusWidget())
        pane().setFocusWidget(pane().rootWidget());
    return Window::handleEvent(type, data);
}

} // namespace Lumo
