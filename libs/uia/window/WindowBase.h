#pragma once
// The public face of every window. It owns the platform half (a
// DETAIL::WindowImpl) and receives the window's events through handleEvent;
// the owner of a window derives from it (or from StandaloneWindow) and paints
// in answer to the paint event. The window's operations are reached through
// impl(); the common ones are forwarded here.
#include "uia/loop/EventTarget.h"
#include "uia/window/WindowImpl.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Lumo::UIA {

class HMenu;
class Picture;
struct tKeyEvent;

class WindowBase : public EventTarget {
public:
    WindowBase();
    // Destroys the native window when there still is one (the owner gets no
    // more events by then).
    ~WindowBase() override;
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    // A plain window handles nothing.
    bool handleEvent(std::uint32_t /*type*/, void* /*data*/) override { return false; }
    // The wait cursor among the cursor indexes (0 to 16) of setCursor.
    static constexpr int kWaitCursor = 11;

    // The cursor shown while the pointer is over the window, until reset
    // to the default one.
    virtual void setCursor(int index);
    virtual void resetCursor();
    // The owner's key hook: every key press and release (event kKeyDown or
    // kKeyUp with its record) is offered here before the window turns it
    // into events and accelerator commands; true consumes it.
    virtual bool preTranslateKey(std::uint32_t /*type*/, const tKeyEvent& /*key*/) { return false; }

    DETAIL::WindowImpl* impl() const { return m_impl.get(); }
    bool hasNativeWindow() const { return m_impl && m_impl->hasNativeWindow(); }
    // Whether this object is deleted when its native window is destroyed
    // (once no event is being delivered to it any more).
    void setDeleteWithNativeWindow(bool on) { m_deleteWithNative = on; }
    bool deletesWithNativeWindow() const { return m_deleteWithNative; }

    void setTitle(const std::string& utf8);
    bool setIcon(std::uint16_t resourceNumber);
    // Shows the window (after event kAboutToShow) or hides it.
    void setVisible(bool visible);
    void destroy();
    void invalidate();
    void invalidate(const GP::Rect& rect);
    void invalidate(const GP::Region& region);
    void update();
    GP::Point clientSize() const;

    // A copy of the back buffer (after any pending paint); null without a
    // native window.
    std::unique_ptr<Picture> capture();
    // capture() written as a PNG file; false when there is nothing to write
    // or the file cannot be written.
    bool writeCapture(const std::string& path);

    // Before a menu is shown: event kMenuOpening with the menu, then
    // kMenuItemQuery for each command item (submenus included), so the
    // owner can enable and check them.
    void prepareMenu(HMenu& menu);

protected:
    void setImpl(std::unique_ptr<DETAIL::WindowImpl> impl);

private:
    std::unique_ptr<DETAIL::WindowImpl> m_impl;
    bool m_deleteWithNative = false;
};

} // namespace Lumo::UIA
