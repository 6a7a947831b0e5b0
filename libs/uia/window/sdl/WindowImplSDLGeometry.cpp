// WindowImplSDL: position, size, the restored rectangle and the window
// state record. SDL positions are the client area's on the screen in device
// pixels; the frame is what the window manager reports around it.
#include "uia/loop/EventTypes.h"
#include "uia/window/DisplayList.h"
#include "uia/window/WindowEvents.h"
#include "uia/window/WindowPlacement.h"
#include "uia/window/WindowScale.h"
#include "uia/window/sdl/WindowImplSDL.h"

#include <SDL.h>

#include <algorithm>

namespace Lumo::UIA::DETAIL {
namespace {

// Border thicknesses around the client area, in device pixels as SDL reports them.
struct tBorders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// Gives zero borders when there is no window or SDL cannot report them, so frameRect and position
// then coincide with the client area.
tBorders bordersOf(SDL_Window* window) {
    tBorders b;
    if (window && SDL_GetWindowBordersSize(window, &b.top, &b.left, &b.bottom, &b.right) != 0)
        b = {};
    return b;
}

} // namespace

// Maps the two corners separately; right and bottom stay exclusive edges, so width and height
// carry over apart from rounding in WindowScale.
GP::Rect WindowImplSDL::clientToScreen(const GP::Rect& r) const {
    GP::Point a = clientToScreen(GP::Point{r.left, r.top});
    GP::Point b = clientToScreen(GP::Point{r.right, r.bottom});
    return {a.x, a.y, b.x, b.y};
}

// The point goes to device pixels, gets the window's screen position added, and is converted back
// once. Without a window the position counts as the origin.
GP::Point WindowImplSDL::clientToScreen(GP::Point p) const {
    int x = 0, y = 0;
    if (m_window)
        SDL_GetWindowPosition(m_window, &x, &y);
    return {WindowScale::fromDevice(x + WindowScale::toDevice(p.x, m_deviceScale), m_deviceScale),
            WindowScale::fromDevice(y + WindowScale::toDevice(p.y, m_deviceScale), m_deviceScale)};
}

// Inverse of the point overload of clientToScreen: the screen point is taken to device pixels
// before the window position is subtracted.
GP::Point WindowImplSDL::screenToClient(GP::Point p) const {
    int x = 0, y = 0;
    if (m_window)
        SDL_GetWindowPosition(m_window, &x, &y);
    return {WindowScale::fromDevice(WindowScale::toDevice(p.x, m_deviceScale) - x, m_deviceScale),
            WindowScale::fromDevice(WindowScale::toDevice(p.y, m_deviceScale) - y, m_deviceScale)};
}

GP::Rect WindowImplSDL::clientRect() const {
    return clientToScreen(GP::Rect{0, 0, clientSize().x, clientSize().y});
}

// Grows the client rectangle on each side by that border, converted to device-independent pixels.
GP::Rect WindowImplSDL::frameRect() const {
    const GP::Rect c = clientRect();
    const tBorders b = bordersOf(m_window);
    auto dip = [this](int v) { return WindowScale::fromDevice(v, m_deviceScale); };
    return {c.left - dip(b.left), c.top - dip(b.top), c.right + dip(b.right),
            c.bottom + dip(b.bottom)};
}

// Size goes first: setClientSize updates m_deviceSize through onDeviceResized, and
// setClientPosition then records the restored rectangle with that new size.
void WindowImplSDL::setClientRect(const GP::Rect& r) {
    setClientSize({r.right - r.left, r.bottom - r.top});
    setClientPosition({r.left, r.top});
}

// Shrinks the frame by the borders and hands the rest to setClientRect, the inverse of frameRect.
void WindowImplSDL::setFrameRect(const GP::Rect& r) {
    const tBorders b = bordersOf(m_window);
    auto dip = [this](int v) { return WindowScale::fromDevice(v, m_deviceScale); };
    setClientRect({r.left + dip(b.left), r.top + dip(b.top), r.right - dip(b.right),
                   r.bottom - dip(b.bottom)});
}

GP::Point WindowImplSDL::position() const {
    const GP::Rect f = frameRect();
    return {f.left, f.top};
}

// Offsets the frame's top-left by the left and top borders to place the client area.
void WindowImplSDL::setPosition(GP::Point p) {
    const tBorders b = bordersOf(m_window);
    setClientPosition({p.x + WindowScale::fromDevice(b.left, m_deviceScale),
                       p.y + WindowScale::fromDevice(b.top, m_deviceScale)});
}

GP::Point WindowImplSDL::clientPosition() const {
    const GP::Rect c = clientRect();
    return {c.left, c.top};
}

// Does nothing before the window exists. The position is converted to device pixels and passed
// through WindowPlacement::keepOnMonitor with the client width before SDL moves the window.
void WindowImplSDL::setClientPosition(GP::Point p) {
    if (!m_window)
        return;
    GP::Point device{WindowScale::toDevice(p.x, m_deviceScale),
                     WindowScale::toDevice(p.y, m_deviceScale)};
    device = WindowPlacement::keepOnMonitor(device, m_deviceSize.x);
    SDL_SetWindowPosition(m_window, device.x, device.y);
    // Only a normal window updates m_restored, so moves while minimized or maximized leave the
    // rectangle to return to intact.
    if (isNormal())
        m_restored = {device.x, device.y, device.x + m_deviceSize.x, device.y + m_deviceSize.y};
}

GP::Point WindowImplSDL::size() const {
    const GP::Rect f = frameRect();
    return {f.right - f.left, f.bottom - f.top};
}

// Subtracts both border pairs from the frame size; the result still goes through setClientSize's
// one-pixel minimum.
void WindowImplSDL::setSize(GP::Point s) {
    const tBorders b = bordersOf(m_window);
    setClientSize({s.x - WindowScale::fromDevice(b.left + b.right, m_deviceScale),
                   s.y - WindowScale::fromDevice(b.top + b.bottom, m_deviceScale)});
}

GP::Point WindowImplSDL::clientSize() const {
    return {WindowScale::fromDevice(m_deviceSize.x, m_deviceScale),
            WindowScale::fromDevice(m_deviceSize.y, m_deviceScale)};
}

void WindowImplSDL::setClientSize(GP::Point s) {
    if (!m_window)
        return;
    // Each side becomes at least one device pixel, so a zero or negative size still gives SDL a
    // usable size.
    const GP::Point device{std::max(1, WindowScale::toDevice(s.x, m_deviceScale)),
                           std::max(1, WindowScale::toDevice(s.y, m_deviceScale))};
    SDL_SetWindowSize(m_window, device.x, device.y);
    // Called directly rather than waiting for SDL's size event, so m_deviceSize and the back
    // buffer are current on return; the later event with the same size returns early in
    // onDeviceResized.
    onDeviceResized(device.x, device.y);
}

// m_restored is kept in device pixels; with devicePixels true it is returned as is, otherwise each
// edge is converted.
GP::Rect WindowImplSDL::restoredRect(bool devicePixels) const {
    if (devicePixels)
        return m_restored;
    auto dip = [this](int v) { return WindowScale::fromDevice(v, m_deviceScale); };
    return {dip(m_restored.left), dip(m_restored.top), dip(m_restored.right),
            dip(m_restored.bottom)};
}

void WindowImplSDL::setRestoredRect(const GP::Rect& r, bool devicePixels) {
    auto device = [this, devicePixels](int v) {
        return devicePixels ? v : WindowScale::toDevice(v, m_deviceScale);
    };
    m_restored = {device(r.left), device(r.top), device(r.right), device(r.bottom)};
    // Applied to the SDL window only in normal state; otherwise it is only stored. onDeviceResized
    // makes m_deviceSize and the back buffer follow at once.
    if (m_window && isNormal()) {
        SDL_SetWindowPosition(m_window, m_restored.left, m_restored.top);
        SDL_SetWindowSize(m_window, m_restored.right - m_restored.left,
                          m_restored.bottom - m_restored.top);
        onDeviceResized(m_restored.right - m_restored.left, m_restored.bottom - m_restored.top);
    }
}

WindowImpl::tWindowState WindowImplSDL::windowState() const {
    tWindowState s;
    s.visible = isVisible();
    // Tested in order hidden, minimized, maximized, normal, so a hidden window reports eHidden
    // whatever else holds.
    s.show = !s.visible      ? tWindowState::eHidden
             : isMinimized() ? tWindowState::eMinimized
             : isMaximized() ? tWindowState::eMaximized
                             : tWindowState::eNormal;
    // The position stays in device pixels, as setWindowState reads it back; only the client size
    // is converted.
    s.restoredPosition = {m_restored.left, m_restored.top};
    s.restoredClientSize = {
        WindowScale::fromDevice(m_restored.right - m_restored.left, m_deviceScale),
        WindowScale::fromDevice(m_restored.bottom - m_restored.top, m_deviceScale)};
    s.minimizedPosition = m_minimizedAt;
    // Set only for an always-on-top window; otherwise the stacking class keeps the value
    // tWindowState starts with.
    if (m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_ALWAYS_ON_TOP))
        s.stackingClass = 1;
    return s;
}

void WindowImplSDL::setWindowState(const tWindowState& s) {
    if (!m_window)
        return;
    // The saved client size is converted to device pixels with a one-pixel minimum on each side.
    GP::Point size{std::max(1, WindowScale::toDevice(s.restoredClientSize.x, m_deviceScale)),
                   std::max(1, WindowScale::toDevice(s.restoredClientSize.y, m_deviceScale))};
    GP::Point at = s.restoredPosition;
    // Clamped to the desktop, then onto a monitor when neither top corner is on one.
    const DisplayList::tRect all = DisplayList::unionOfBounds();
    // Skipped when the union is empty. Example: desktop 0..1920 by 0..1080, size 800 by 600, saved
    // at (1500, -50): x = max(0, min(1500, 1120)) = 1120, y = max(0, min(-50, 480)) = 0. A window
    // wider than the desktop ends with its left edge at all.left.
    if (all.right > all.left) {
        at.x = std::max(all.left, std::min(at.x, all.right - size.x));
        at.y = std::max(all.top, std::min(at.y, all.bottom - size.y));
    }
    bool cornerOnMonitor = false;
    // Tests the top-left and top-right pixels of the window's top row against each display's
    // bounds.
    for (const auto& d : DisplayList::displays())
        for (int x : {at.x, at.x + size.x - 1})
            cornerOnMonitor |= x >= d.bounds.left && x < d.bounds.right && at.y >= d.bounds.top &&
                               at.y < d.bounds.bottom;
    if (!cornerOnMonitor)
        at = WindowPlacement::keepOnMonitor(at, size.x);
    // Restored first because setRestoredRect moves and sizes the SDL window only in normal state.
    if (!isNormal())
        SDL_RestoreWindow(m_window);
    setRestoredRect({at.x, at.y, at.x + size.x, at.y + size.y}, true);
    switch (s.show) {
    case tWindowState::eHidden:
        show(false);
        break;
    case tWindowState::eMinimized:
        show(true);
        minimize();
        break;
    case tWindowState::eMaximized:
        show(true);
        maximize();
        break;
    // Any other show value shows the window in normal state.
    default:
        show(true);
        break;
    }
}

} // namespace Lumo::UIA::DETAIL
