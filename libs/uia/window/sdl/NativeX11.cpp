#include "uia/window/sdl/NativeX11.h"

#include "gp/Trace.h"
#include "uia/window/DisplayLoss.h"
#include "uia/window/sdl/SDLSession.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>

namespace Lumo::UIA::DETAIL {

std::optional<NativeX11::tWindow> NativeX11::window(SDL_Window* window) {
    if (!window)
        return std::nullopt;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    return tWindow{info.info.x11.display, info.info.x11.window};
}

namespace {

int reportError(Display* display, XErrorEvent* error) {
    char text[128] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    LUMO_TRACE(GP::Trace::eError, "uia", "X error \"%s\" (request %d) on resource 0x%lx, ignored\n",
               text, int(error->request_code), error->resourceid);
    return 0;
}

// The handler the lost-connection handler replaced; process-wide, as Xlib's
// handlers are.
XIOErrorHandler g_ioHandlerBefore = nullptr;
bool g_ioHandlerInstalled = false;

int endOnLostConnection(Display* display) {
    DisplayLoss::end(display ? DisplayString(display) : nullptr);
}

} // namespace

void NativeX11::installLostConnectionHandler() {
    if (g_ioHandlerInstalled)
        return;
    g_ioHandlerBefore = XSetIOErrorHandler(endOnLostConnection);
    g_ioHandlerInstalled = true;
}

void NativeX11::removeLostConnectionHandler() {
    if (!g_ioHandlerInstalled)
        return;
    // Another handler installed meanwhile stays.
    XIOErrorHandler current = XSetIOErrorHandler(g_ioHandlerBefore);
    if (current != endOnLostConnection)
        XSetIOErrorHandler(current);
    g_ioHandlerBefore = nullptr;
    g_ioHandlerInstalled = false;
}

void NativeX11::rememberErrorHandler() {
    // SDL's video keeps the handler it finds and puts it back when it ends,
    // just before it closes its connections; errors still unread there
    // then reach it. Xlib's default would end the program at that point.
    XErrorHandler current = XSetErrorHandler(nullptr);
    XErrorHandler xlibDefault = XSetErrorHandler(nullptr);
    if (current == xlibDefault)
        current = reportError;
    XSetErrorHandler(current);
    if (SDLSession* session = SDLSession::current())
        session->setErrorHandlerBeforeVideo(reinterpret_cast<SDLSession::tErrorHandler>(current));
}

void NativeX11::keepRunningOnErrors() {
    // XSetErrorHandler returns the handler it replaces; after a null
    // handler (Xlib's default) it returns the default's own address.
    XErrorHandler previous = XSetErrorHandler(nullptr);
    XErrorHandler xlibDefault = XSetErrorHandler(nullptr);
    XErrorHandler own = previous;
    if (SDLSession* session = SDLSession::current())
        if (auto remembered = session->errorHandlerBeforeVideo())
            own = reinterpret_cast<XErrorHandler>(*remembered);
    XSetErrorHandler(own == xlibDefault || own == reportError ? reportError : own);
}

float NativeX11::screenDpi() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    float dpi = 0;
    if (const char* setting = XGetDefault(display, "Xft", "dpi")) {
        char* end = nullptr;
        double value = std::strtod(setting, &end);
        if (end != setting && value > 0)
            dpi = static_cast<float>(value);
    }
    if (dpi <= 0) {
        int screen = DefaultScreen(display);
        int millimetres = DisplayWidthMM(display, screen);
        // Millimetres are whole, so the quotient misses the server's DPI by
        // a fraction; DPI settings are whole numbers.
        if (millimetres > 0)
            dpi =
                std::round(static_cast<float>(DisplayWidth(display, screen) * 25.4 / millimetres));
    }
    XCloseDisplay(display);
    return dpi;
}

} // namespace Lumo::UIA::DETAIL
