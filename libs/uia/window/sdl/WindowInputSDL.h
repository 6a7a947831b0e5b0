#pragma once
// The input of a window on SDL: SDL's mouse, keyboard and text events and
// the window's focus turned into the window events of EventTypes.h. Keeps
// the mouse capture (a button held), the tracking of the pointer over the
// window, relative mouse mode, the window's cursor, and the modifiers last
// reported; key presses of accelerators become commands while the
// interaction mode is 1.
#include "gp/Point.h"

#include <cstdint>

union SDL_Event;
struct SDL_MouseButtonEvent;
struct SDL_MouseMotionEvent;
struct SDL_MouseWheelEvent;
struct SDL_KeyboardEvent;

namespace Lumo::UIA::DETAIL {

class WindowImplSDL;

class WindowInputSDL {
public:
    explicit WindowInputSDL(WindowImplSDL& window) : m_window(window) {}

    // A mouse, keyboard or text event of the window.
    void handle(const SDL_Event& event);
    // The pointer entered or left the window.
    void onMouseEntered();
    void onMouseLeft();
    void onFocusGained();
    // Ends the capture (kCaptureLost), then sends the focus lost and
    // deactivated events.
    void onFocusLost();

    bool hasCapture() const { return m_capture; }
    // Ends the capture with kCaptureLost; false when there was none.
    bool releaseCapture();

    // A cursor index of CursorTable, -1 for the default cursor.
    void setCursor(int index);
    // Shows the cursor of the window while the pointer is over it.
    void applyCursor();
    void startRelativeMouse();
    void stopRelativeMouse();
    void setSystemCharacters(bool on) { m_systemCharacters = on; }

private:
    void onMouseButton(const SDL_MouseButtonEvent& e);
    void onMouseMotion(const SDL_MouseMotionEvent& e);
    // The moved pointer's client position; in relative mode after sending the
    // raw motion. False when the window went meanwhile.
    bool followPointer(const SDL_MouseMotionEvent& e, std::uint32_t modifiers, GP::Point& at);
    void onMouseWheel(const SDL_MouseWheelEvent& e);
    void onKey(const SDL_KeyboardEvent& e);
    void onText(const char* utf8, bool composing);
    void followModifiers(std::uint16_t sdlModifiers);
    bool translateAccelerator(std::uint32_t keyCode);

    WindowImplSDL& m_window;
    bool m_capture = false;
    bool m_mouseInside = false;
    bool m_tracking = false;
    GP::Point m_lastMouse;
    bool m_relative = false;
    GP::Point m_relativeOffset;
    int m_cursor = -1;
    std::uint32_t m_lastKeyCode = 0;
    std::uint32_t m_lastModifiers = 0;
    bool m_systemCharacters = false;
};

} // namespace Lumo::UIA::DETAIL
