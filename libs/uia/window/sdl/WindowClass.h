#pragma once
// The kinds of window the layer creates, and what each becomes on SDL:
//   normal     decorated; resizable unless created with a fixed size
//   frameless  borderless, never resizable (pop-ups)
//   child      borderless utility window kept over its parent (SDL has no
//   plugin     child windows); the plugin kind is the same window
//   overlay    borderless, always on top, bypasses the window manager, so a
//              click never activates it
// Registration makes the kinds usable: SDL's video must run, and the hints
// the windows rely on are set.
#include <cstdint>

namespace Lumo::UIA {

class WindowClass {
public:
    enum eClass : int { eNormal, eFrameless, eChild, ePluginChild, eOverlay, eCount };

    // False when SDL's video is not running, or when it runs on a driver that
    // shows nothing (offscreen, dummy) without being asked for one through
    // SDL_VIDEODRIVER: that is SDL's last resort when there is no display.
    // lastError() then says why.
    static bool registerAll();
    static const char* lastError();
    static void unregisterAll();
    static bool isRegistered();

    // The kind a window of these creation options and parentage gets.
    static eClass classFor(std::uint32_t options, bool hasParent);
    // SDL_WindowFlags for a window of the kind (besides SDL_WINDOW_HIDDEN).
    static std::uint32_t sdlFlags(eClass kind, std::uint32_t options);
};

} // namespace Lumo::UIA
