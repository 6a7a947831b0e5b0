#pragma once
// The private half of a window (WindowBase holds it): the abstract
// operations every platform's window offers, and the few that follow from
// the others. Rectangles, points and sizes are device-independent pixels
// (device pixels ÷ device scale, rounded) unless an operation says device
// pixels. Everything runs on the user-interface thread.
#include "gp/Point.h"
#include "gp/Rect.h"
#include "gp/region/Region.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Lumo::UIA {

class HMenuBar;
class Picture;
class WindowBase;

namespace DETAIL {

class WindowImpl {
public:
    // What the window state record keeps to restore a window later.
    struct tWindowState {
        enum eShow : std::uint32_t { eHidden = 0, eNormal = 1, eMinimized = 2, eMaximized = 3 };
        bool visible = false;
        std::uint32_t show = eHidden;
        GP::Point restoredPosition;   // of the client area, on the screen
        GP::Point restoredClientSize; // width, height
        GP::Point minimizedPosition;
        // Stacking of tool and topmost windows: their class and how many
        // like windows lie above them (0 for ordinary windows).
        std::uint32_t stackingClass = 0;
        std::uint32_t windowsAbove = 0;
    };

    virtual ~WindowImpl();

    // Copies the picture into the back buffer and presents all of it (the
    // way a layered window is given its whole image).
    virtual void uploadLayered(const Picture& picture) = 0;
    virtual bool isVisible() const = 0;
    virtual void setTitle(const std::string& utf8) = 0;
    virtual const std::string& title() const = 0;
    // The window keeps the bar; null removes it.
    virtual void setMenuBar(std::unique_ptr<HMenuBar> bar) = 0;
    virtual HMenuBar* menuBar() = 0;
    // The icon from the program's icon resource with the number (a PNG).
    virtual bool setIcon(std::uint16_t resourceNumber) = 0;
    // A cursor index of CursorTable, kept until reset.
    virtual void setCursor(int index) = 0;
    virtual void resetCursor() = 0;
    // true: shows the window without activating it; false: hides it.
    virtual void show(bool visible) = 0;
    virtual void applyFrame() = 0;
    virtual void destroy() = 0;
    virtual bool hasNativeWindow() const = 0;
    virtual void maximize() = 0;
    virtual void minimize() = 0;
    virtual void restore() = 0;
    // In the normal state only: sets the client size the owner answers to
    // the preferred-size query.
    virtual void zoom() = 0;
    virtual bool isMaximized() const = 0;
    virtual bool isMinimized() const = 0;
    bool isNormal() const { return !isMaximized() && !isMinimized(); }
    bool isAtPreferredSize();

    // Damage: collected into one region and painted on a later turn of the
    // loop (or at once by update()).
    virtual void invalidate() = 0;
    virtual void invalidate(const GP::Rect& rect) = 0;
    // Each rectangle of the region (or its bounds when it has no list).
    void invalidate(const GP::Region& region);
    virtual void update() = 0;
    // A copy of the back buffer after any pending paint.
    virtual std::unique_ptr<Picture> capture() = 0;

    virtual GP::Rect frameRect() const = 0;
    virtual GP::Rect clientRect() const = 0; // on the screen
    virtual void setFrameRect(const GP::Rect& rect) = 0;
    virtual void setClientRect(const GP::Rect& rect) = 0;
    virtual GP::Point position() const = 0;
    virtual void setPosition(GP::Point position) = 0; // kept on a monitor
    virtual GP::Point clientPosition() const = 0;
    virtual void setClientPosition(GP::Point position) = 0; // kept on a monitor
    virtual GP::Point size() const = 0;
    virtual void setSize(GP::Point size) = 0;
    virtual GP::Point clientSize() const = 0;
    // Sends the size event.
    virtual void setClientSize(GP::Point size) = 0;
    virtual GP::Rect restoredRect(bool devicePixels = false) const = 0;
    virtual void setRestoredRect(const GP::Rect& rect, bool devicePixels = false) = 0;
    virtual float backBufferScale() const = 0;
    virtual float deviceScale() const = 0;
    virtual tWindowState windowState() const = 0;
    virtual void setWindowState(const tWindowState& state) = 0;

    virtual bool enterFullScreen() { return false; }
    virtual bool isFullScreen() const { return false; }
    virtual void leaveFullScreen() {}

    virtual GP::Rect clientToScreen(const GP::Rect& rect) const = 0;
    virtual GP::Point clientToScreen(GP::Point point) const = 0;
    virtual GP::Point screenToClient(GP::Point point) const = 0;
    virtual void takeFocus() = 0;
    virtual void focusRoot() = 0;
    virtual void startRelativeMouse() = 0;
    virtual void stopRelativeMouse() = 0;
    // Whether characters typed with Alt held are delivered (off at start).
    virtual void setSystemCharacters(bool on) = 0;
    virtual bool isDpiAware() const = 0;
    virtual bool isMixedHosting() const = 0;
    virtual float dpi() const = 0;
    // Re-reads the display the window is on (and its DPI).
    virtual void refreshMonitor() = 0;

    // To the owner first; when it does not handle the event and bubble is
    // set, to the application.
    bool sendEvent(std::uint32_t type, void* data, bool bubble = false);

    // The public window; null once it let go of this object.
    WindowBase* owner() const { return m_owner; }
    void setOwner(WindowBase* owner) { m_owner = owner; }

private:
    WindowBase* m_owner = nullptr;
};

} // namespace DETAIL
} // namespace Lumo::UIA
