// WindowImplSDL: SDL's window and input events turned into window events.
#include "uia/loop/EventTypes.h"
#include "uia/loop/InteractionMode.h"
#include "uia/window/IWindowHost.h"
#include "uia/window/WindowBase.h"
#include "uia/window/WindowEvents.h"
#include "uia/window/WindowScale.h"
#include "uia/window/sdl/KeyTable.h"
#include "uia/window/sdl/SDLSession.h"
#include "uia/window/sdl/WindowImplSDL.h"

#include <SDL.h>

#include <cmath>
#include <optional>

namespace Lumo::UIA::DETAIL {
namespace {

// A precise wheel delta of 1.0 becomes 120 in wheel events.
constexpr std::int32_t kWheelDeltaPerNotch = 120;

// The modifiers as of the last key event handled (see SDLSession::tKeys).
std::uint32_t currentModifiers() {
    // Prefers the modifiers onKey stored in the session, so handlers see the state of the key
    // event being processed; SDL's live state is used only when none is stored.
    SDLSession* session = SDLSession::current();
    std::optional<std::uint16_t> last = session ? session->keys().lastModifiers : std::nullopt;
    return KeyTable::modifiers(last ? *last : static_cast<std::uint16_t>(SDL_GetModState()));
}

// Buttons other than left, right and middle give 0, which onMouseButton drops.
std::uint32_t buttonOf(std::uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return tMouseButtonEvent::eLeft;
    case SDL_BUTTON_RIGHT:
        return tMouseButtonEvent::eRight;
    case SDL_BUTTON_MIDDLE:
        return tMouseButtonEvent::eMiddle;
    default:
        return 0;
    }
}

bool isFunctionKey(std::uint32_t keyCode) {
    // Only the low 23 bits of keyCode take part, so bits above them do not change the answer.
    const std::uint32_t base = keyCode & 0x007FFFFF;
    return base >= 0x10001 && base <= 0x1000C;
}

// Control characters are not typed text.
std::string printable(const char* utf8) {
    std::string text;
    // Works byte by byte: bytes of 0x80 and above pass, so multibyte UTF-8 sequences stay whole.
    // Example: "a\tb" gives "ab".
    for (const char* p = utf8; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != 0x7F)
            text += char(c);
    }
    return text;
}

} // namespace

void WindowImplSDL::handleSdlEvent(const SDL_Event& e) {
    // Events for a window that is already gone are ignored.
    if (!m_window)
        return;
    // m_nesting counts handlers running for this window; releaseIfDone runs only after the count
    // drops back, never in the middle of this dispatch.
    ++m_nesting;
    switch (e.type) {
    case SDL_WINDOWEVENT:
        onWindowEvent(e.window);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        onMouseButton(e.button);
        break;
    case SDL_MOUSEMOTION:
        onMouseMotion(e.motion);
        break;
    case SDL_MOUSEWHEEL:
        onMouseWheel(e.wheel);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        onKey(e.key);
        break;
    case SDL_TEXTINPUT:
        onText(e.text.text, false);
        break;
    case SDL_TEXTEDITING:
        onText(e.edit.text, true);
        break;
    default:
        break;
    }
    --m_nesting;
    releaseIfDone();
}

void WindowImplSDL::onWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        presentAll(); // from the back buffer, without asking the owner
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // data1 and data2 carry the new size in device pixels.
        onDeviceResized(e.data1, e.data2);
        break;
    case SDL_WINDOWEVENT_MOVED:
        // data1 and data2 are the new screen position in device pixels; recorded with the current
        // size in normal state only, so the restored rectangle stays the one to return to.
        if (isNormal())
            m_restored = {e.data1, e.data2, e.data1 + m_deviceSize.x, e.data2 + m_deviceSize.y};
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
        // The position at minimizing is kept in m_minimizedAt, which windowState reports.
        if (e.event == SDL_WINDOWEVENT_MINIMIZED)
            SDL_GetWindowPosition(m_window, &m_minimizedAt.x, &m_minimizedAt.y);
        // All three state changes send kSizeChanged with the current sizeState(), even when the
        // size itself is unchanged.
        tSizeEvent size{sizeState()};
        sendEvent(Events::kSizeChanged, &size);
        break;
    }
    case SDL_WINDOWEVENT_ENTER:
        m_mouseInside = true;
        applyCursor();
        break;
    case SDL_WINDOWEVENT_LEAVE:
        m_mouseInside = false;
        // kMouseLeave goes out only to pair with a kMouseEnter sent from onMouseMotion; without
        // tracking nothing is sent.
        if (m_tracking) {
            m_tracking = false;
            tMouseMoveEvent left{m_lastMouse.x, m_lastMouse.y, currentModifiers()};
            sendEvent(Events::kMouseLeave, &left);
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        sendEvent(Events::kActivated, nullptr);
        // A kActivated handler may destroy the window, so m_window is checked before the next
        // event.
        if (m_window)
            sendEvent(Events::kFocusGained, nullptr);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        onFocusLost();
        break;
    case SDL_WINDOWEVENT_CLOSE: {
        tCloseRequest request;
        sendEvent(Events::kWindowCloseRequested, &request);
        // The window is destroyed only if the handlers left mayClose set.
        if (request.mayClose)
            destroy();
        break;
    }
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        refreshMonitor();
        break;
    default:
        break;
    }
}

void WindowImplSDL::onFocusLost() {
    // Capture ends first, before focus and activation events; m_window is checked between sends
    // because any handler may destroy the window.
    if (m_capture) {
        m_capture = false;
        sendEvent(Events::kCaptureLost, nullptr);
    }
    if (m_window)
        sendEvent(Events::kFocusLost, nullptr);
    if (m_window)
        sendEvent(Events::kDeactivated, nullptr);
}

void WindowImplSDL::onDeviceResized(int width, int height) {
    // A size equal to m_deviceSize returns at once, so SDL's repeated report after setClientSize
    // sends no second event.
    if (!m_window || (width == m_deviceSize.x && height == m_deviceSize.y))
        return;
    // resizeBackBuffer sets m_deviceSize, which sizeState and clientSize then read.
    resizeBackBuffer({width, height});
    // The restored rectangle keeps its top-left and takes the new size, in normal state only.
    if (isNormal())
        m_restored = {m_restored.left, m_restored.top, m_restored.left + width,
                      m_restored.top + height};
    tSizeEvent size{sizeState()};
    sendEvent(Events::kSizeChanged, &size);
    // The back buffer was refilled on resizing, so the whole client area is damaged for
    // repainting.
    invalidate();
}

GP::Point WindowImplSDL::toClient(std::int32_t x, std::int32_t y) const {
    return {WindowScale::fromDevice(x, m_deviceScale), WindowScale::fromDevice(y, m_deviceScale)};
}

void WindowImplSDL::onMouseButton(const SDL_MouseButtonEvent& e) {
    const std::uint32_t button = buttonOf(e.button);
    if (!button)
        return;
    const bool press = e.type == SDL_MOUSEBUTTONDOWN;
    // In relative mode the event's coordinates are not used; the last absolute position stands in.
    GP::Point p = m_relative ? m_lastMouse : toClient(e.x, e.y);
    tMouseButtonEvent event{p.x, p.y, currentModifiers(), button, tMouseButtonEvent::eRelease};
    if (press) {
        // The second press of a double click (and of every further pair).
        event.kind = e.clicks >= 2 && e.clicks % 2 == 0 ? tMouseButtonEvent::eDoubleClick
                                                        : tMouseButtonEvent::ePress;
        // Capture starts with any press and ends with any release, whichever button.
        m_capture = true;
    } else {
        m_capture = false;
    }
    m_lastMouse = p;
    sendEvent(Events::kMouseButton, &event);
}

void WindowImplSDL::onMouseMotion(const SDL_MouseMotionEvent& e) {
    const std::uint32_t modifiers = currentModifiers();
    GP::Point p;
    if (m_relative) {
        // The pointer stays put; its motion accumulates without bound.
        m_relativeOffset.x += e.xrel;
        m_relativeOffset.y += e.yrel;
        tRawMouseEvent raw{m_lastMouse.x, m_lastMouse.y, modifiers, float(e.xrel), float(e.yrel)};
        sendEvent(Events::kRawMouse, &raw);
        // A kRawMouse handler may destroy the window.
        if (!m_window)
            return;
        p = {m_lastMouse.x + m_relativeOffset.x, m_lastMouse.y + m_relativeOffset.y};
    } else {
        p = toClient(e.x, e.y);
        m_lastMouse = p;
    }
    // The first motion outside a capture starts tracking and sends kMouseEnter, which kMouseLeave
    // later pairs with.
    if (!m_tracking && !m_capture) {
        m_tracking = true;
        tMouseMoveEvent entered{p.x, p.y, modifiers};
        sendEvent(Events::kMouseEnter, &entered);
        if (!m_window)
            return;
    }
    tMouseMoveEvent moved{p.x, p.y, modifiers};
    // While a button is held, motion goes out as kMouseMoveCaptured.
    sendEvent(m_capture ? Events::kMouseMoveCaptured : Events::kMouseMove, &moved);
}

void WindowImplSDL::onMouseWheel(const SDL_MouseWheelEvent& e) {
    const float flip = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    // Example: preciseY 0.5 gives 60, and a flipped direction negates it to -60.
    const auto dy = static_cast<std::int32_t>(std::lround(e.preciseY * flip * kWheelDeltaPerNotch));
    const auto dx = static_cast<std::int32_t>(std::lround(e.preciseX * flip * kWheelDeltaPerNotch));
    const std::uint32_t modifiers = currentModifiers();
    if (dy != 0) {
        // Shift turns the wheel sideways, as desktop programs expect.
        tWheelEvent wheel{e.mouseX, e.mouseY, modifiers, dy,
                          (modifiers & KeyTable::kShift) ? 0u : 1u};
        sendEvent(Events::kMouseWheel, &wheel);
    }
    // Checked again because the first wheel handler may have destroyed the window.
    if (dx != 0 && m_window) {
        tWheelEvent wheel{e.mouseX, e.mouseY, modifiers, dx, 0};
        sendEvent(Events::kMouseWheel, &wheel);
    }
}

void WindowImplSDL::followModifiers(std::uint16_t sdlModifiers) {
    const std::uint32_t modifiers = KeyTable::modifiers(sdlModifiers);
    // kModifiersChanged goes out only when the translated modifiers differ from the last ones
    // sent.
    if (modifiers == m_lastModifiers)
        return;
    m_lastModifiers = modifiers;
    tModifierEvent changed{modifiers};
    sendEvent(Events::kModifiersChanged, &changed);
}

void WindowImplSDL::onKey(const SDL_KeyboardEvent& e) {
    // Stored before any event is sent, so currentModifiers during this key's handlers matches it.
    if (SDLSession* session = SDLSession::current())
        session->keys().lastModifiers = e.keysym.mod;
    followModifiers(e.keysym.mod);
    if (!m_window)
        return;
    const std::uint32_t code = KeyTable::translate(e.keysym.sym);
    const std::uint32_t scan = KeyTable::translateScancode(e.keysym.scancode);
    if (code == 0 && scan == 0)
        return; // a modifier key on its own, or a key without a code
    const std::uint32_t type = e.type == SDL_KEYDOWN ? Events::kKeyDown : Events::kKeyUp;
    // The translated key gets the modifier bits ORed in, and a key with only a scancode has
    // keyCode 0. The last field is 1 for a first press and 0 for an auto-repeat.
    tKeyEvent key{code ? code | KeyTable::modifiers(e.keysym.mod) : 0, scan, e.repeat ? 0u : 1u};
    // The owner sees the key first, accelerators are tried on key down only, and only keys past
    // both are recorded in m_lastKeyCode and sent.
    if (owner() && owner()->preTranslateKey(type, key))
        return;
    if (type == Events::kKeyDown && translateAccelerator(key.keyCode))
        return;
    m_lastKeyCode = key.keyCode;
    sendEvent(type, &key);
}

bool WindowImplSDL::translateAccelerator(std::uint32_t keyCode) {
    // Accelerators apply only in interaction mode 1, only to Control combinations or function
    // keys, and only when the host maps the key to a nonzero command.
    if (InteractionMode::get() != 1 || keyCode == 0)
        return false;
    if (!(keyCode & KeyTable::kControl) && !isFunctionKey(keyCode))
        return false;
    IWindowHost* host = IWindowHost::current();
    std::uint32_t command = host ? host->acceleratorCommand(keyCode) : 0;
    if (command == 0)
        return false;
    // The zoom command is carried out here instead of being sent as kCommand.
    if (command == Events::kZoomCommand)
        zoom();
    else
        sendEvent(Events::kCommand, &command, true);
    return true;
}

void WindowImplSDL::onText(const char* utf8, bool composing) {
    if (composing) {
        // The pending part of a composition: a dead key waiting for its letter.
        if (*utf8) {
            tTextEvent dead{utf8};
            sendEvent(Events::kDeadKey, &dead);
        }
        return;
    }
    // Alt with a key is a shortcut, not typing, unless asked for.
    if ((currentModifiers() & KeyTable::kAlt) && !m_systemCharacters)
        return;
    // Control characters are removed; if nothing printable is left, no kCharacter event goes out.
    tTextEvent typed{printable(utf8)};
    if (!typed.text.empty())
        sendEvent(Events::kCharacter, &typed);
}

} // namespace Lumo::UIA::DETAIL
