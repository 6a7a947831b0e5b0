/*
 * Turns SDL mouse, keyboard and text events for one window into window events sent through
 * m_window, which also supplies the SDL window, its geometry, its owner and zoom. handle()
 * dispatches the input events, while pointer entry and exit, focus changes, the cursor and
 * relative mouse mode come in through their own methods. Shared state (tracking, capture, relative
 * mode with its summed offset, last pointer position and last modifiers) decides which event kinds
 * go out, so kMouseEnter pairs with kMouseLeave and captured motion is told apart. After a send
 * whose handler may destroy the window, m_window.sdlWindow() is checked before sending more.
 */
#include "uia/window/sdl/WindowInputSDL.h"

#include "uia/loop/EventTypes.h"
#include "uia/loop/InteractionMode.h"
#include "uia/window/IWindowHost.h"
#include "uia/window/WindowBase.h"
#include "uia/window/WindowEvents.h"
#include "uia/window/sdl/CursorTable.h"
#include "uia/window/sdl/KeyTable.h"
#include "uia/window/sdl/SDLSession.h"
#include "uia/window/sdl/WindowGeometrySDL.h"
#include "uia/window/sdl/WindowImplSDL.h"

#include <SDL.h>

#include <cmath>
#include <optional>
#include <string>

namespace Lumo::UIA::DETAIL {
namespace {

// A precise wheel delta of 1.0 becomes 120 in wheel events.
constexpr std::int32_t kWheelDeltaPerNotch = 120;

// The modifiers as of the last key event handled (see SDLSession::tKeys).
std::uint32_t currentModifiers() {
    // The modifiers onKey stored in the session win over SDL's live state, so handlers see the
    // state of the key being processed.
    SDLSession* session = SDLSession::current();
    std::optional<std::uint16_t> last = session ? session->keys().lastModifiers : std::nullopt;
    return KeyTable::modifiers(last ? *last : static_cast<std::uint16_t>(SDL_GetModState()));
}

// Other buttons give 0 and are dropped by onMouseButton.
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
    // Only the low 23 bits are tested, so higher bits of keyCode do not change the result.
    const std::uint32_t base = keyCode & 0x007FFFFF;
    return base >= 0x10001 && base <= 0x1000C;
}

// Control characters are not typed text.
std::string printable(const char* utf8) {
    std::string text;
    // Bytes of 0x80 and above pass, so UTF-8 sequences stay whole; "a\tb" becomes "ab".
    for (const char* p = utf8; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != 0x7F)
            text += char(c);
    }
    return text;
}

} // namespace

void WindowInputSDL::handle(const SDL_Event& e) {
    // Window events are not handled here; they reach this class through its pointer and focus
    // methods.
    switch (e.type) {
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
}

// --- The pointer and the focus ------------------------------------------------

void WindowInputSDL::onMouseEntered() {
    m_mouseInside = true;
    applyCursor();
}

void WindowInputSDL::onMouseLeft() {
    m_mouseInside = false;
    // Sends kMouseLeave only if onMouseMotion had sent kMouseEnter.
    if (!m_tracking)
        return;
    m_tracking = false;
    tMouseMoveEvent left{m_lastMouse.x, m_lastMouse.y, currentModifiers()};
    m_window.sendEvent(Events::kMouseLeave, &left);
}

void WindowInputSDL::onFocusGained() {
    m_window.sendEvent(Events::kActivated, nullptr);
    // A kActivated handler may destroy the window, hence the check.
    if (m_window.sdlWindow())
        m_window.sendEvent(Events::kFocusGained, nullptr);
}

void WindowInputSDL::onFocusLost() {
    // Capture is released first; each later send rechecks the window because handlers may destroy
    // it.
    releaseCapture();
    if (m_window.sdlWindow())
        m_window.sendEvent(Events::kFocusLost, nullptr);
    if (m_window.sdlWindow())
        m_window.sendEvent(Events::kDeactivated, nullptr);
}

// Returns whether a capture was held; kCaptureLost goes out only then.
bool WindowInputSDL::releaseCapture() {
    if (!m_capture)
        return false;
    m_capture = false;
    m_window.sendEvent(Events::kCaptureLost, nullptr);
    return true;
}

void WindowInputSDL::setCursor(int index) {
    m_cursor = index;
    applyCursor();
}

void WindowInputSDL::applyCursor() {
    SDL_Window* window = m_window.sdlWindow();
    // Acts only while SDL's mouse focus is on this window; otherwise setCursor just stores the
    // index for onMouseEntered to apply.
    if (!window || SDL_GetMouseFocus() != window)
        return;
    if (m_cursor == CursorTable::kHidden) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    // A negative index, or one CursorTable gives no cursor for, falls back to SDL's default
    // cursor.
    SDL_Cursor* cursor = m_cursor >= 0 ? CursorTable::cursor(m_cursor) : nullptr;
    SDL_SetCursor(cursor ? cursor : SDL_GetDefaultCursor());
    SDL_ShowCursor(SDL_ENABLE);
}

void WindowInputSDL::startRelativeMouse() {
    if (!m_window.sdlWindow() || m_relative)
        return;
    // The offset starts at zero; m_relative becomes true only if SDL accepted relative mode.
    m_relativeOffset = {};
    m_relative = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
}

void WindowInputSDL::stopRelativeMouse() {
    if (!m_relative)
        return;
    SDL_SetRelativeMouseMode(SDL_FALSE);
    m_relative = false;
}

// --- Mouse ----------------------------------------------------------------------

void WindowInputSDL::onMouseButton(const SDL_MouseButtonEvent& e) {
    const std::uint32_t button = buttonOf(e.button);
    if (!button)
        return;
    const bool press = e.type == SDL_MOUSEBUTTONDOWN;
    // In relative mode the event's coordinates are not used; the last absolute position stands in.
    GP::Point p = m_relative ? m_lastMouse : m_window.geometry().toClient(e.x, e.y);
    tMouseButtonEvent event{p.x, p.y, currentModifiers(), button, tMouseButtonEvent::eRelease};
    if (press)
        // The second press of a double click (and of every further pair).
        event.kind = e.clicks >= 2 && e.clicks % 2 == 0 ? tMouseButtonEvent::eDoubleClick
                                                        : tMouseButtonEvent::ePress;
    // Any press starts capture and any release ends it, whichever button.
    m_capture = press;
    m_lastMouse = p;
    m_window.sendEvent(Events::kMouseButton, &event);
}

bool WindowInputSDL::followPointer(const SDL_MouseMotionEvent& e, std::uint32_t modifiers,
                                   GP::Point& at) {
    // In absolute mode the position is converted and remembered. The result is false only when a
    // kRawMouse handler destroyed the window.
    if (!m_relative) {
        at = m_window.geometry().toClient(e.x, e.y);
        m_lastMouse = at;
        return true;
    }
    // The pointer stays put; its motion accumulates without bound.
    m_relativeOffset.x += e.xrel;
    m_relativeOffset.y += e.yrel;
    tRawMouseEvent raw{m_lastMouse.x, m_lastMouse.y, modifiers, float(e.xrel), float(e.yrel)};
    m_window.sendEvent(Events::kRawMouse, &raw);
    // m_lastMouse stays fixed; from (100,50), deltas (3,0) then (2,-1) give (105,49).
    at = {m_lastMouse.x + m_relativeOffset.x, m_lastMouse.y + m_relativeOffset.y};
    return m_window.sdlWindow() != nullptr;
}

void WindowInputSDL::onMouseMotion(const SDL_MouseMotionEvent& e) {
    const std::uint32_t modifiers = currentModifiers();
    GP::Point p;
    if (!followPointer(e, modifiers, p))
        return;
    // The first motion outside a capture starts tracking and sends kMouseEnter before the move
    // itself.
    if (!m_tracking && !m_capture) {
        m_tracking = true;
        tMouseMoveEvent entered{p.x, p.y, modifiers};
        m_window.sendEvent(Events::kMouseEnter, &entered);
        if (!m_window.sdlWindow())
            return;
    }
    tMouseMoveEvent moved{p.x, p.y, modifiers};
    // While a button is held, motion goes out as kMouseMoveCaptured.
    m_window.sendEvent(m_capture ? Events::kMouseMoveCaptured : Events::kMouseMove, &moved);
}

void WindowInputSDL::onMouseWheel(const SDL_MouseWheelEvent& e) {
    const float flip = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    // preciseY 0.5 gives 60; a flipped direction gives -60.
    const auto dy = static_cast<std::int32_t>(std::lround(e.preciseY * flip * kWheelDeltaPerNotch));
    const auto dx = static_cast<std::int32_t>(std::lround(e.preciseX * flip * kWheelDeltaPerNotch));
    const std::uint32_t modifiers = currentModifiers();
    if (dy != 0) {
        // Shift turns the wheel sideways, as desktop programs expect.
        tWheelEvent wheel{e.mouseX, e.mouseY, modifiers, dy,
                          (modifiers & KeyTable::kShift) ? 0u : 1u};
        m_window.sendEvent(Events::kMouseWheel, &wheel);
    }
    // Rechecked because the vertical handler may have destroyed the window.
    if (dx != 0 && m_window.sdlWindow()) {
        tWheelEvent wheel{e.mouseX, e.mouseY, modifiers, dx, 0};
        m_window.sendEvent(Events::kMouseWheel, &wheel);
    }
}

// --- Keys and text ----------------------------------------------------------------

void WindowInputSDL::followModifiers(std::uint16_t sdlModifiers) {
    const std::uint32_t modifiers = KeyTable::modifiers(sdlModifiers);
    // kModifiersChanged goes out only when the modifiers differ from those last sent.
    if (modifiers == m_lastModifiers)
        return;
    m_lastModifiers = modifiers;
    tModifierEvent changed{modifiers};
    m_window.sendEvent(Events::kModifiersChanged, &changed);
}

void WindowInputSDL::onKey(const SDL_KeyboardEvent& e) {
    // Stored before any send, so currentModifiers during this key's handlers matches it.
    if (SDLSession* session = SDLSession::current())
        session->keys().lastModifiers = e.keysym.mod;
    followModifiers(e.keysym.mod);
    if (!m_window.sdlWindow())
        return;
    const std::uint32_t code = KeyTable::translate(e.keysym.sym);
    const std::uint32_t scan = KeyTable::translateScancode(e.keysym.scancode);
    if (code == 0 && scan == 0)
        return; // a modifier key on its own, or a key without a code
    const std::uint32_t type = e.type == SDL_KEYDOWN ? Events::kKeyDown : Events::kKeyUp;
    // keyCode carries the modifiers ORed in, or is 0 when only a scancode exists; the last field
    // is 1 on a first press and 0 on a repeat.
    tKeyEvent key{code ? code | KeyTable::modifiers(e.keysym.mod) : 0, scan, e.repeat ? 0u : 1u};
    WindowBase* owner = m_window.owner();
    // The owner's preTranslateKey comes first, then accelerators on key down; m_lastKeyCode
    // records only keys actually sent.
    if (owner && owner->preTranslateKey(type, key))
        return;
    if (type == Events::kKeyDown && translateAccelerator(key.keyCode))
        return;
    m_lastKeyCode = key.keyCode;
    m_window.sendEvent(type, &key);
}

bool WindowInputSDL::translateAccelerator(std::uint32_t keyCode) {
    // Applies only in interaction mode 1, only to Control combinations or function keys, and only
    // when the host maps the key to a nonzero command.
    if (InteractionMode::get() != 1 || keyCode == 0)
        return false;
    if (!(keyCode & KeyTable::kControl) && !isFunctionKey(keyCode))
        return false;
    IWindowHost* host = IWindowHost::current();
    std::uint32_t command = host ? host->acceleratorCommand(keyCode) : 0;
    if (command == 0)
        return false;
    // The zoom command runs directly instead of being sent as kCommand.
    if (command == Events::kZoomCommand)
        m_window.zoom();
    else
        m_window.sendEvent(Events::kCommand, &command, true);
    return true;
}

void WindowInputSDL::onText(const char* utf8, bool composing) {
    if (composing) {
        // The pending part of a composition: a dead key waiting for its letter.
        if (*utf8) {
            tTextEvent dead{utf8};
            m_window.sendEvent(Events::kDeadKey, &dead);
        }
        return;
    }
    // Alt with a key is a shortcut, not typing, unless asked for.
    if ((currentModifiers() & KeyTable::kAlt) && !m_systemCharacters)
        return;
    // Control characters are removed; if nothing printable is left, no kCharacter event goes out.
    tTextEvent typed{printable(utf8)};
    if (!typed.text.empty())
        m_window.sendEvent(Events::kCharacter, &typed);
}

} // namespace Lumo::UIA::DETAIL
