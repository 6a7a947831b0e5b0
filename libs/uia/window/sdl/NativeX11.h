#pragma once
// The X11 side of the window layer: the one place that asks SDL for an SDL
// window's native X11 display and window (SDL_GetWindowWMInfo). Platform
// code that speaks X11 itself (selections, XDND) starts from here.
#include <optional>

struct SDL_Window;
struct _XDisplay;

namespace Lumo::UIA::DETAIL {

class NativeX11 {
public:
    struct tWindow {
        _XDisplay* display = nullptr;
        unsigned long window = 0; // an X11 Window
    };

    // Nothing when the window does not run on X11.
    static std::optional<tWindow> window(SDL_Window* window);
    // Replaces Xlib's default error handler, which ends the program, with
    // one that reports the error to the debugger output and goes on. SDL
    // sends its wake-up message for a waiting loop to the window it waited
    // on; after that window is gone, the server answers with BadWindow.
    // A handler the program installed itself stays. SDL's video puts a
    // handler of its own on top (it restores display modes, then passes the
    // error on to the handler before it, Xlib's default): that one is
    // replaced as well, judged by the handler remembered before the video
    // started.
    static void keepRunningOnErrors();
    // Before SDL's video starts: puts the reporting handler in place of
    // Xlib's default, so that errors read while the video ends (SDL then
    // puts back the handler it found) do not end the program either, and
    // remembers the handler in place.
    static void rememberErrorHandler();
    // Xlib's I/O error handler, called when a connection to the X server
    // is lost, exits the program. While the user-interface layer runs, the
    // handler hands the loss to DisplayLoss, which never returns into Xlib.
    // Xlib keeps one such handler for the process, so it covers SDL's
    // connections, the clipboard's and those SDL opens for message boxes;
    // the per-connection exit handler of newer Xlib versions would miss
    // the connections SDL makes itself. Remove puts back the handler found.
    static void installLostConnectionHandler();
    static void removeLostConnectionHandler();
    // The DPI the X server reports: the Xft.dpi setting, else the screen's
    // size in pixels and millimetres, rounded to a whole DPI; 0 without an
    // X server.
    static float screenDpi();
};

} // namespace Lumo::UIA::DETAIL
