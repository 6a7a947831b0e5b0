#include "uia/window/sdl/WindowClass.h"

#include "uia/window/WindowCreateParams.h"
#include "uia/window/sdl/NativeX11.h"
#include "uia/window/sdl/SDLSession.h"

#include <SDL.h>

#include <cstring>

namespace Lumo::UIA {
namespace {

using DETAIL::SDLSession;

bool showsNothing(const char* driver) {
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

bool driverAskedFor() {
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return hint && *hint;
}

} // namespace

const char* WindowClass::lastError() {
    return SDLSession::startFailure();
}

bool WindowClass::registerAll() {
    SDLSession* session = SDLSession::current();
    if (!session || !SDL_WasInit(SDL_INIT_VIDEO)) {
        SDLSession::setStartFailure("SDL's video is not running");
        return false;
    }
    if (showsNothing(SDL_GetCurrentVideoDriver()) && !driverAskedFor()) {
        SDLSession::setStartFailure(
            "there is no display (neither DISPLAY nor WAYLAND_DISPLAY reaches one)");
        return false;
    }
    SDLSession::setStartFailure("");
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
        DETAIL::NativeX11::keepRunningOnErrors();
    // Window surfaces stay in the window system's own images (on X11,
    // shared-memory images put per rectangle), so presenting a damage
    // rectangle uploads only that rectangle. SDL would otherwise draw the
    // surface through an OpenGL texture, uploading all of it for every
    // update and re-creating the native window for OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A click into an inactive window reaches it (and activates it), as
    // users of a desktop program expect.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A button press captures the mouse until the release, so a drag that
    // leaves the window still ends with its release.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
    // Windows stay on screen when the program loses the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Drops are the window layer's own (XdndTarget, for windows created with
    // the drop option): SDL's drop events stay off, so SDL announces no
    // window as a drop target and nothing is delivered twice.
    for (std::uint32_t type : {SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE})
        SDL_EventState(type, SDL_DISABLE);
    session->setWindowClassesRegistered(true);
    return true;
}

void WindowClass::unregisterAll() {
    if (SDLSession* session = SDLSession::current())
        session->setWindowClassesRegistered(false);
}

bool WindowClass::isRegistered() {
    SDLSession* session = SDLSession::current();
    return session && session->windowClassesRegistered();
}

WindowClass::eClass WindowClass::classFor(std::uint32_t options, bool hasParent) {
    if (options & WindowCreateParams::kPopup)
        return eFrameless;
    return hasParent ? eChild : eNormal;
}

std::uint32_t WindowClass::sdlFlags(eClass kind, std::uint32_t options) {
    const bool fixed = options & WindowCreateParams::kFixedSize;
    switch (kind) {
    case eNormal:
        return fixed ? 0 : SDL_WINDOW_RESIZABLE;
    case eFrameless:
        return SDL_WINDOW_BORDERLESS;
    case eChild:
    case ePluginChild:
        return SDL_WINDOW_BORDERLESS | SDL_WINDOW_UTILITY | SDL_WINDOW_SKIP_TASKBAR;
    case eOverlay:
        return SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_TOOLTIP;
    case eCount:
        break;
    }
    return 0;
}

} // namespace Lumo::UIA
