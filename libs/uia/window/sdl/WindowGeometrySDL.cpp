/*
 * Keeps a window's scales, client size and restored rectangle, and converts between
 * device-independent pixels and the device pixels SDL works in. WindowImplSDL calls chooseScales
 * at creation, then creationSize, creationPosition, setDeviceSize and created around making the
 * native window; after that, SDL's size, move and show-state reports arrive through the on…
 * methods. m_deviceSize and m_restored are held in device pixels, and the device-independent
 * getters and setters convert through m_deviceScale. Client size changes funnel into
 * setDeviceSize, which resizes the painter's back buffer, and owners hear of them through
 * kSizeChanged or kScaleChanged sent via the window.
 */
#include "uia/window/sdl/WindowGeometrySDL.h"

#include "uia/loop/EventTypes.h"
#include "uia/window/DisplayList.h"
#include "uia/window/WindowCreateParams.h"
#include "uia/window/WindowEvents.h"
#include "uia/window/WindowPlacement.h"
#include "uia/window/WindowScale.h"
#include "uia/window/sdl/WindowImplSDL.h"
#include "uia/window/sdl/WindowPainterSDL.h"

#include <SDL.h>

#include <algorithm>

namespace Lumo::UIA::DETAIL {
namespace {

using Params = WindowCreateParams;

// Without a size the window gets one a desktop program would open with.
constexpr GP::Point kDefaultSize{640, 480};
// Upper bound in device pixels for creation sizes and for the size limits handed to SDL;
// creationSize clamps each axis into 1..16000, so a 20000-wide request becomes 16000 and a zero or
// negative one becomes 1.
constexpr std::int32_t kLargestSize = 16000;

// Frame thickness on each side in device pixels, as SDL reports it; all zero when it is not known.
struct tBorders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// Asks SDL for the frame around the client area; a null window or an SDL failure yields zero
// borders, so the frame and client rectangles then coincide.
tBorders bordersOf(SDL_Window* window) {
    tBorders b;
    if (window && SDL_GetWindowBordersSize(window, &b.top, &b.left, &b.bottom, &b.right) != 0)
        b = {};
    return b;
}

} // namespace

// --- Scales and creation ----------------------------------------------------

void WindowGeometrySDL::chooseScales(const Params& p, const WindowGeometrySDL* parent) {
    // A fixed scale overrides the other choices: DPI following is turned off, integer scaling is
    // forced and the DPI becomes kBaseDpi times the scale, e.g. 2 gives twice kBaseDpi.
    // m_fixedScale is stored before applyScales because applyScales reads it to pick the device
    // scale.
    if (p.fixedScale > 0) {
        m_dpiScaling = false;
        m_integerScaling = true;
        m_fixedScale = p.fixedScale;
        applyScales(WindowScale::kBaseDpi * float(m_fixedScale));
        return;
    }
    // With followParent and a parent, the parent's DPI awareness replaces the parameter's, and an
    // aware child then takes the parent's DPI, so it opens at its parent's scale rather than at
    // display 0's.
    const bool aware = p.followParent && parent ? parent->m_dpiScaling : p.dpiScaling;
    m_dpiScaling = aware;
    m_integerScaling = p.integerScaling;
    if (!aware)
        applyScales(WindowScale::kBaseDpi);
    else if (parent)
        applyScales(parent->m_dpi);
    else
        applyScales(WindowScale::displayDpi(0));
}

// The one place the three scales are derived; the painter receives the back-buffer and device
// scales together so its drawing stays in step with the geometry.
void WindowGeometrySDL::applyScales(float dpi) {
    m_dpi = dpi;
    m_deviceScale =
        m_fixedScale > 0 ? float(m_fixedScale) : WindowScale::deviceScale(m_dpi, m_dpiScaling);
    m_backBufferScale = WindowScale::backBufferScale(m_deviceScale, m_integerScaling);
    m_window.painter().setScales(m_backBufferScale, m_deviceScale);
}

// Without kSizeGiven the 640 by 480 default is treated as device-independent and scaled; with
// kSizeInDevicePixels the given size is used unscaled. Either way each axis ends in
// 1..kLargestSize.
GP::Point WindowGeometrySDL::creationSize(const Params& p) const {
    GP::Point size = kDefaultSize;
    bool device = false;
    if (p.flags & Params::kSizeGiven) {
        size = {p.right - p.left, p.bottom - p.top};
        device = p.flags & Params::kSizeInDevicePixels;
    }
    if (!device)
        size = {WindowScale::toDevice(size.x, m_deviceScale),
                WindowScale::toDevice(size.y, m_deviceScale)};
    return {std::clamp(size.x, 1, kLargestSize), std::clamp(size.y, 1, kLargestSize)};
}

// Returns device pixels for SDL's window creation. Without kPositionGiven SDL picks the place.
// With a parent, a device-independent position is scaled by the parent's DPI over kBaseDpi, not
// this window's scale, then offset by the parent's screen position; without a parent the given
// numbers pass on unscaled. The result is kept on a monitor using the device width.
GP::Point WindowGeometrySDL::creationPosition(const Params& p, const WindowGeometrySDL* parent,
                                              GP::Point deviceSize) const {
    if (!(p.flags & Params::kPositionGiven))
        return {std::int32_t(SDL_WINDOWPOS_UNDEFINED), std::int32_t(SDL_WINDOWPOS_UNDEFINED)};
    GP::Point at{p.left, p.top};
    if (parent) {
        if (!(p.flags & Params::kPositionInDevicePixels)) {
            const float parentScale = parent->m_dpi / WindowScale::kBaseDpi;
            at = {WindowScale::toDevice(at.x, parentScale),
                  WindowScale::toDevice(at.y, parentScale)};
        }
        // No window is embedded in another here: a child is placed over its
        // parent's client area.
        int x = 0, y = 0;
        SDL_GetWindowPosition(parent->m_window.sdlWindow(), &x, &y);
        at = {at.x + x, at.y + y};
    }
    return WindowPlacement::keepOnMonitor(at, deviceSize.x);
}

// m_deviceSize is stored first because clientSize(), which the painter is resized to, is derived
// from it.
void WindowGeometrySDL::setDeviceSize(GP::Point deviceSize) {
    m_deviceSize = deviceSize;
    m_window.painter().resize(clientSize(), m_backBufferScale);
}

// Reads back the position SDL actually gave the window, which matters when SDL_WINDOWPOS_UNDEFINED
// let SDL choose, and seeds the restored rectangle with it and the device size.
void WindowGeometrySDL::created() {
    int x = 0, y = 0;
    SDL_GetWindowPosition(m_window.sdlWindow(), &x, &y);
    m_restored = {x, y, x + m_deviceSize.x, y + m_deviceSize.y};
}

// Only DPI-aware windows react to moving between displays; a negative display index falls back to
// display 0, and an unchanged DPI does nothing.
void WindowGeometrySDL::refreshMonitor() {
    SDL_Window* window = m_window.sdlWindow();
    if (!window || !m_dpiScaling)
        return;
    const int display = SDL_GetWindowDisplayIndex(window);
    const float dpi = WindowScale::displayDpi(display < 0 ? 0 : display);
    if (dpi == m_dpi)
        return;
    // The client size is read under the old scale and converted back with the new one, so the
    // device-independent client size survives the change while the device size moves.
    const GP::Point size = clientSize();
    applyScales(dpi);
    const GP::Point device{WindowScale::toDevice(size.x, m_deviceScale),
                           WindowScale::toDevice(size.y, m_deviceScale)};
    SDL_SetWindowSize(window, device.x, device.y);
    // m_deviceSize is set directly, so a size report from SDL for this resize matches it and
    // onDeviceResized ignores it; the owner hears kScaleChanged rather than kSizeChanged.
    setDeviceSize(device);
    tScaleEvent scale{m_backBufferScale};
    m_window.sendEvent(Events::kScaleChanged, &scale);
    m_window.invalidate();
}

// Converts a device position inside the client area to device-independent pixels; the window's
// screen position plays no part.
GP::Point WindowGeometrySDL::toClient(std::int32_t x, std::int32_t y) const {
    return {WindowScale::fromDevice(x, m_deviceScale), WindowScale::fromDevice(y, m_deviceScale)};
}

// --- Coordinates --------------------------------------------------------------

GP::Rect WindowGeometrySDL::clientToScreen(const GP::Rect& r) const {
    GP::Point a = clientToScreen(GP::Point{r.left, r.top});
    GP::Point b = clientToScreen(GP::Point{r.right, r.bottom});
    return {a.x, a.y, b.x, b.y};
}

// Converts to device pixels, adds the window's device screen position and converts back; without a
// native window the position counts as 0,0.
GP::Point WindowGeometrySDL::clientToScreen(GP::Point p) const {
    int x = 0, y = 0;
    if (SDL_Window* window = m_window.sdlWindow())
        SDL_GetWindowPosition(window, &x, &y);
    return {WindowScale::fromDevice(x + WindowScale::toDevice(p.x, m_deviceScale), m_deviceScale),
            WindowScale::fromDevice(y + WindowScale::toDevice(p.y, m_deviceScale), m_deviceScale)};
}

// The inverse of clientToScreen: the window's device position is subtracted before converting
// back.
GP::Point WindowGeometrySDL::screenToClient(GP::Point p) const {
    int x = 0, y = 0;
    if (SDL_Window* window = m_window.sdlWindow())
        SDL_GetWindowPosition(window, &x, &y);
    return {WindowScale::fromDevice(WindowScale::toDevice(p.x, m_deviceScale) - x, m_deviceScale),
            WindowScale::fromDevice(WindowScale::toDevice(p.y, m_deviceScale) - y, m_deviceScale)};
}

GP::Rect WindowGeometrySDL::clientRect() const {
    return clientToScreen(GP::Rect{0, 0, clientSize().x, clientSize().y});
}

// The borders come in device pixels and are converted with this window's device scale before
// widening the client rectangle on each side.
GP::Rect WindowGeometrySDL::frameRect() const {
    const GP::Rect c = clientRect();
    const tBorders b = bordersOf(m_window.sdlWindow());
    auto dip = [this](int v) { return WindowScale::fromDevice(v, m_deviceScale); };
    return {c.left - dip(b.left), c.top - dip(b.top), c.right + dip(b.right),
            c.bottom + dip(b.bottom)};
}

// Size goes before position because setClientPosition uses m_deviceSize's width to keep the window
// on a monitor and to record the restored rectangle.
void WindowGeometrySDL::setClientRect(const GP::Rect& r) {
    setClientSize({r.right - r.left, r.bottom - r.top});
    setClientPosition({r.left, r.top});
}

// Shrinks the frame by the current borders to get the client rectangle; with zero borders the two
// are equal.
void WindowGeometrySDL::setFrameRect(const GP::Rect& r) {
    const tBorders b = bordersOf(m_window.sdlWindow());
    auto dip = [this](int v) { return WindowScale::fromDevice(v, m_deviceScale); };
    setClientRect({r.left + dip(b.left), r.top + dip(b.top), r.right - dip(b.right),
                   r.bottom - dip(b.bottom)});
}

GP::Point WindowGeometrySDL::position() const {
    const GP::Rect f = frameRect();
    return {f.left, f.top};
}

// The requested frame position is moved inward by the left and top borders, since SDL positions
// the client area.
void WindowGeometrySDL::setPosition(GP::Point p) {
    const tBorders b = bordersOf(m_window.sdlWindow());
    setClientPosition({p.x + WindowScale::fromDevice(b.left, m_deviceScale),
                       p.y + WindowScale::fromDevice(b.top, m_deviceScale)});
}

GP::Point WindowGeometrySDL::clientPosition() const {
    const GP::Rect c = clientRect();
    return {c.left, c.top};
}

void WindowGeometrySDL::setClientPosition(GP::Point p) {
    SDL_Window* window = m_window.sdlWindow();
    if (!window)
        return;
    GP::Point device{WindowScale::toDevice(p.x, m_deviceScale),
                     WindowScale::toDevice(p.y, m_deviceScale)};
    device = WindowPlacement::keepOnMonitor(device, m_deviceSize.x);
    SDL_SetWindowPosition(window, device.x, device.y);
    // Only a normal window records the move in m_restored, so moving a maximized or minimized
    // window keeps the rectangle it was restored from.
    if (m_window.isNormal())
        m_restored = {device.x, device.y, device.x + m_deviceSize.x, device.y + m_deviceSize.y};
}

GP::Point WindowGeometrySDL::size() const {
    const GP::Rect f = frameRect();
    return {f.right - f.left, f.bottom - f.top};
}

void WindowGeometrySDL::setSize(GP::Point s) {
    const tBorders b = bordersOf(m_window.sdlWindow());
    setClientSize({s.x - WindowScale::fromDevice(b.left + b.right, m_deviceScale),
                   s.y - WindowScale::fromDevice(b.top + b.bottom, m_deviceScale)});
}

GP::Point WindowGeometrySDL::clientSize() const {
    return {WindowScale::fromDevice(m_deviceSize.x, m_deviceScale),
            WindowScale::fromDevice(m_deviceSize.y, m_deviceScale)};
}

void WindowGeometrySDL::setClientSize(GP::Point s) {
    SDL_Window* window = m_window.sdlWindow();
    if (!window)
        return;
    // Each axis is at least one device pixel, whatever the requested size.
    const GP::Point device{std::max(1, WindowScale::toDevice(s.x, m_deviceScale)),
                           std::max(1, WindowScale::toDevice(s.y, m_deviceScale))};
    SDL_SetWindowSize(window, device.x, device.y);
    // onDeviceResized runs at once instead of waiting for SDL's report; that report then matches
    // m_deviceSize and is ignored.
    onDeviceResized(device.x, device.y);
}

// --- The restored rectangle and the window state record ---------------------

GP::Rect WindowGeometrySDL::restoredRect(bool devicePixels) const {
    // The device-pixel form is the stored rectangle itself; otherwise each edge, screen
    // coordinates included, is converted with the device scale.
    if (devicePixels)
        return m_restored;
    auto dip = [this](int v) { return WindowScale::fromDevice(v, m_deviceScale); };
    return {dip(m_restored.left), dip(m_restored.top), dip(m_restored.right),
            dip(m_restored.bottom)};
}

// The rectangle is always stored; the native window is moved and sized to it only in the normal
// state.
void WindowGeometrySDL::setRestoredRect(const GP::Rect& r, bool devicePixels) {
    auto device = [this, devicePixels](int v) {
        return devicePixels ? v : WindowScale::toDevice(v, m_deviceScale);
    };
    m_restored = {device(r.left), device(r.top), device(r.right), device(r.bottom)};
    SDL_Window* window = m_window.sdlWindow();
    if (window && m_window.isNormal()) {
        SDL_SetWindowPosition(window, m_restored.left, m_restored.top);
        SDL_SetWindowSize(window, m_restored.right - m_restored.left,
                          m_restored.bottom - m_restored.top);
        onDeviceResized(m_restored.right - m_restored.left, m_restored.bottom - m_restored.top);
    }
}

WindowGeometrySDL::tWindowState WindowGeometrySDL::windowState() const {
    tWindowState s;
    s.visible = m_window.isVisible();
    s.show = !s.visible               ? tWindowState::eHidden
             : m_window.isMinimized() ? tWindowState::eMinimized
             : m_window.isMaximized() ? tWindowState::eMaximized
                                      : tWindowState::eNormal;
    // The restored position stays in device pixels while the client size is converted to
    // device-independent pixels; setWindowState reads the two fields the same way.
    s.restoredPosition = {m_restored.left, m_restored.top};
    s.restoredClientSize = {
        WindowScale::fromDevice(m_restored.right - m_restored.left, m_deviceScale),
        WindowScale::fromDevice(m_restored.bottom - m_restored.top, m_deviceScale)};
    s.minimizedPosition = m_minimizedAt;
    SDL_Window* window = m_window.sdlWindow();
    // stackingClass is set to 1 only for an always-on-top window; otherwise tWindowState's default
    // stands.
    if (window && (SDL_GetWindowFlags(window) & SDL_WINDOW_ALWAYS_ON_TOP))
        s.stackingClass = 1;
    return s;
}

void WindowGeometrySDL::setWindowState(const tWindowState& s) {
    if (!m_window.sdlWindow())
        return;
    GP::Point size{std::max(1, WindowScale::toDevice(s.restoredClientSize.x, m_deviceScale)),
                   std::max(1, WindowScale::toDevice(s.restoredClientSize.y, m_deviceScale))};
    // The restored window is restored before the rectangle is applied, since setRestoredRect moves
    // and sizes the native window only in the normal state; the saved show state is reapplied
    // afterwards.
    const GP::Point at = placeOnDesktop(s.restoredPosition, size);
    if (!m_window.isNormal())
        m_window.restore();
    setRestoredRect({at.x, at.y, at.x + size.x, at.y + size.y}, true);
    showAs(s.show);
}

// Example: with a desktop spanning x 0..1920 and a 400-wide window at x 1800, x becomes max(0,
// min(1800, 1520)) = 1520, and the corner test then checks x 1520 and 1919 at the top edge against
// each display. An empty union skips the clamp.
GP::Point WindowGeometrySDL::placeOnDesktop(GP::Point at, GP::Point size) const {
    // Clamped to the desktop, then onto a monitor when neither top corner is on one.
    const DisplayList::tRect all = DisplayList::unionOfBounds();
    if (all.right > all.left) {
        at.x = std::max(all.left, std::min(at.x, all.right - size.x));
        at.y = std::max(all.top, std::min(at.y, all.bottom - size.y));
    }
    bool cornerOnMonitor = false;
    for (const auto& d : DisplayList::displays())
        for (int x : {at.x, at.x + size.x - 1})
            cornerOnMonitor |= x >= d.bounds.left && x < d.bounds.right && at.y >= d.bounds.top &&
                               at.y < d.bounds.bottom;
    return cornerOnMonitor ? at : WindowPlacement::keepOnMonitor(at, size.x);
}

// Every state but eHidden shows the window first; eNormal needs nothing more.
void WindowGeometrySDL::showAs(std::uint32_t show) {
    if (show == tWindowState::eHidden) {
        m_window.show(false);
        return;
    }
    m_window.show(true);
    if (show == tWindowState::eMinimized)
        m_window.minimize();
    else if (show == tWindowState::eMaximized)
        m_window.maximize();
}

// --- Size changes -------------------------------------------------------------

void WindowGeometrySDL::zoom() {
    // Only a normal window is zoomed, and only when the owner handles kQueryPreferredSize with a
    // positive width and height.
    if (!m_window.sdlWindow() || !m_window.isNormal())
        return;
    tPreferredSize preferred;
    if (m_window.sendEvent(Events::kQueryPreferredSize, &preferred) && preferred.width > 0 &&
        preferred.height > 0)
        setClientSize({preferred.width, preferred.height});
}

void WindowGeometrySDL::applySizeLimits(bool fixedSize) {
    if (!m_window.sdlWindow() || fixedSize)
        return; // a fixed window is never resized by the user
    tSizeLimits limits;
    // The native window is checked again after the query because a handler may destroy it; only
    // the limits flagged in given are applied, each clamped into 1..kLargestSize device pixels.
    if (!m_window.sendEvent(Events::kQuerySizeLimits, &limits) || !m_window.sdlWindow())
        return;
    auto device = [this](std::int32_t v) {
        return std::clamp(WindowScale::toDevice(v, m_deviceScale), 1, kLargestSize);
    };
    SDL_Window* window = m_window.sdlWindow();
    if (limits.given & tSizeLimits::kMaximumGiven)
        SDL_SetWindowMaximumSize(window, device(limits.maxWidth), device(limits.maxHeight));
    if (limits.given & tSizeLimits::kMinimumGiven)
        SDL_SetWindowMinimumSize(window, device(limits.minWidth), device(limits.minHeight));
}

std::uint32_t WindowGeometrySDL::sizeState() const {
    // Minimized is tested before maximized, so a window reported as both counts as minimized.
    if (m_window.isMinimized())
        return tSizeEvent::eMinimized;
    return m_window.isMaximized() ? tSizeEvent::eMaximized : tSizeEvent::eNormal;
}

void WindowGeometrySDL::onDeviceResized(int width, int height) {
    // A report equal to the current device size does nothing, which absorbs SDL's echo of resizes
    // made here. In the normal state the restored rectangle keeps its top-left and takes the new
    // size.
    if (!m_window.sdlWindow() || (width == m_deviceSize.x && height == m_deviceSize.y))
        return;
    setDeviceSize({width, height});
    if (m_window.isNormal())
        m_restored = {m_restored.left, m_restored.top, m_restored.left + width,
                      m_restored.top + height};
    tSizeEvent size{sizeState()};
    m_window.sendEvent(Events::kSizeChanged, &size);
    m_window.invalidate();
}

// SDL reports the client area's device position; only the normal state updates the restored
// rectangle.
void WindowGeometrySDL::onMoved(int x, int y) {
    if (m_window.isNormal())
        m_restored = {x, y, x + m_deviceSize.x, y + m_deviceSize.y};
}

void WindowGeometrySDL::onShowStateChanged(bool minimized) {
    // On minimize the position at that moment goes to m_minimizedAt, which windowState reports;
    // each of the three state changes then sends kSizeChanged with the new state.
    if (minimized)
        SDL_GetWindowPosition(m_window.sdlWindow(), &m_minimizedAt.x, &m_minimizedAt.y);
    tSizeEvent size{sizeState()};
    m_window.sendEvent(Events::kSizeChanged, &size);
}

} // namespace Lumo::UIA::DETAIL
