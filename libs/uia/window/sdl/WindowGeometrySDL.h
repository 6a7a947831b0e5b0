#pragma once
// The geometry of a window on SDL: its scales (DPI, device scale,
// back-buffer scale), its client size in device pixels, the restored
// (normal-state) rectangle, where it was minimised, and the conversions
// between client, screen and frame coordinates. SDL positions are the
// client area's on the screen in device pixels; the frame is what the
// window manager reports around it. Sizes and points are
// device-independent pixels unless a function says device pixels.
#include "gp/Point.h"
#include "gp/Rect.h"
#include "uia/window/WindowImpl.h"

#include <cstdint>

namespace Lumo::UIA {
struct WindowCreateParams;
}

namespace Lumo::UIA::DETAIL {

class WindowImplSDL;

class WindowGeometrySDL {
public:
    using tWindowState = WindowImpl::tWindowState;

    explicit WindowGeometrySDL(WindowImplSDL& window) : m_window(window) {}

    // Creation: the scales follow the parent's when asked; the size and
    // position are the device pixels the SDL window is made with.
    void chooseScales(const WindowCreateParams& params, const WindowGeometrySDL* parent);
    GP::Point creationSize(const WindowCreateParams& params) const;
    GP::Point creationPosition(const WindowCreateParams& params, const WindowGeometrySDL* parent,
                               GP::Point deviceSize) const;
    // The client area's device size; the back buffer follows it.
    void setDeviceSize(GP::Point deviceSize);
    // The native window has its size and position: the restored rectangle
    // starts there.
    void created();

    float dpi() const { return m_dpi; }
    bool isDpiAware() const { return m_dpiScaling; }
    float deviceScale() const { return m_deviceScale; }
    float backBufferScale() const { return m_backBufferScale; }
    GP::Point deviceSize() const { return m_deviceSize; }
    // A device position in the client area, in client coordinates.
    GP::Point toClient(std::int32_t deviceX, std::int32_t deviceY) const;

    GP::Rect clientToScreen(const GP::Rect& rect) const;
    GP::Point clientToScreen(GP::Point point) const;
    GP::Point screenToClient(GP::Point point) const;
    GP::Rect frameRect() const;
    GP::Rect clientRect() const;
    void setFrameRect(const GP::Rect& rect);
    void setClientRect(const GP::Rect& rect);
    GP::Point position() const;
    void setPosition(GP::Point position);
    GP::Point clientPosition() const;
    void setClientPosition(GP::Point position);
    GP::Point size() const;
    void setSize(GP::Point size);
    GP::Point clientSize() const;
    void setClientSize(GP::Point size);
    GP::Rect restoredRect(bool devicePixels) const;
    void setRestoredRect(const GP::Rect& rect, bool devicePixels);
    tWindowState windowState() const;
    void setWindowState(const tWindowState& state);
    // The owner's preferred client size, in the normal state only.
    void zoom();
    // Asks the owner for its size limits and applies them (not to a window
    // of fixed size).
    void applySizeLimits(bool fixedSize);
    // Re-reads the DPI of the display the window is on; a change rescales
    // the window, keeping its client size.
    void refreshMonitor();
    // The window's state for the size event (normal, minimised, maximised).
    std::uint32_t sizeState() const;

    // SDL reports: the client area's new device size, a move, a change of
    // the show state.
    void onDeviceResized(int width, int height);
    void onMoved(int x, int y);
    void onShowStateChanged(bool minimized);

private:
    void applyScales(float dpi);
    // The restored position of a saved state, kept on the desktop.
    GP::Point placeOnDesktop(GP::Point at, GP::Point deviceSize) const;
    void showAs(std::uint32_t show);

    WindowImplSDL& m_window;
    bool m_dpiScaling = false;
    bool m_integerScaling = false;
    std::int32_t m_fixedScale = 0; // WindowCreateParams::fixedScale
    float m_dpi = 96.0f;
    float m_deviceScale = 1.0f;
    float m_backBufferScale = 1.0f;
    GP::Point m_deviceSize;  // client size in device pixels
    GP::Rect m_restored;     // normal-state client rectangle, device pixels
    GP::Point m_minimizedAt; // where the window was when minimised
};

} // namespace Lumo::UIA::DETAIL
