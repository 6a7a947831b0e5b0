#pragma once
// The pane of a platform window. It takes the window's events (Window<T>
// hands them over): the tick runs the pane's timers and update pass, the
// paint event paints the damaged region into the window's back buffer,
// size and scale changes resize the pane, and mouse and key events are
// routed to the widgets, and so are drags moving over the window (a window
// created with WindowCreateParams::kDropTarget gets them). The damage of an
// update pass becomes the window's invalidation, and the cursor goes to the
// window. Copy and paste go to the desktop's clipboard while the window
// exists and a clipboard can be reached, else to the toolkit's own store
// (TextClipboard.h).
#include "lwl/Pane.h"

#include <cstdint>
#include <string>

namespace Lumo::UIA {
class WindowBase;
}

namespace Lumo::Lwl {

class WindowingPane : public Pane {
public:
    explicit WindowingPane(UIA::WindowBase& window) : m_window(window) {}

    // True when the pane took the event; events it leaves go on to the
    // window's own handling.
    bool handleWindowEvent(std::uint32_t type, void* data);

    void setCursor(int index) override;
    // Text that is not valid UTF-8 goes to the clipboard as its valid part.
    void setClipboardText(const std::string& text) override;
    // Empty when the clipboard holds no text.
    std::string clipboardText() override;
    UIA::WindowBase* platformWindow() const override { return &m_window; }
    UIA::WindowBase& window() const { return m_window; }

protected:
    void repaint(const GP::Region& region) override;

private:
    void paintWindow(void* data);
    void followWindowSize();

    UIA::WindowBase& m_window;
};

} // namespace Lumo::Lwl
