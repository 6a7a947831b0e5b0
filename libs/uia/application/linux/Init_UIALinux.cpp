#include "uia/application/Init_UIA.h"

#include "gp/MessageBox.h"
#include "uia/application/SingleInstanceGuard.h"
#include "uia/clipboard/ClipBoardFormatHandle.h"
#include "uia/clipboard/DragDropState.h"
#include "uia/clipboard/x11/X11Connection.h"
#include "uia/clipboard/x11/XdndTarget.h"
#include "uia/window/WindowHooks.h"
#include "uia/window/sdl/CursorTable.h"
#include "uia/window/sdl/KeyTable.h"
#include "uia/window/sdl/MessageBoxPresenterSDL.h"
#include "uia/window/sdl/NativeX11.h"
#include "uia/window/sdl/SDLSession.h"
#include "uia/window/sdl/WindowClass.h"
#include "uia/window/sdl/WindowImplSDL.h"

#include <SDL.h>

#include <string>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace Lumo::UIA {
namespace {

// X input methods hand typed text over in the character set of LC_CTYPE; in
// the C locale every character beyond ASCII would be lost. A program that
// chose no locale gets the user's, or UTF-8.
void chooseCharacterLocale() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    if (current && std::strcmp(current, "C") != 0 && std::strcmp(current, "POSIX") != 0)
        return;
    const char* chosen = std::setlocale(LC_CTYPE, "");
    if (!chosen || std::strcmp(chosen, "C") == 0 || std::strcmp(chosen, "POSIX") == 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The window layer's clipboard and drag-and-drop speak X11: in a Wayland
// session the program runs through XWayland unless a driver was asked for.
void preferX11() {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if ((!asked || !*asked) && std::getenv("DISPLAY") && *std::getenv("DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
}

// Drag and drop reaches the windows through the window layer's hooks: a
// window with the drop option gets an XDND target, and a window that goes
// is forgotten by the drag state.
void hookDragAndDropIntoWindows() {
    WindowHooks::install(
        [](DETAIL::WindowImpl& window) -> WindowHooks::tAttachment {
            auto* sdl = dynamic_cast<DETAIL::WindowImplSDL*>(&window);
            return sdl ? std::shared_ptr<DETAIL::XdndTarget>(DETAIL::XdndTarget::attach(*sdl))
                       : nullptr;
        },
        [](const EventTarget* target) { DETAIL::DragDropState::forget(target); });
}

} // namespace

bool Init_UIA() {
    // Message boxes are SDL's from here on, also for a failure of the rest of
    // the start-up; the presenter stays for boxes shown while the program
    // ends (SDL shows them without its video).
    GP::MessageBox::setPlatformPresenter(DETAIL::presentMessageBoxSDL);
    if (!DETAIL::SDLSession::current()) {
        DETAIL::SDLSession& session = DETAIL::SDLSession::begin();
        // Closing the last window is a close request of that window, which
        // the application may refuse; it must not end the loop by itself.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // The application object takes the signals (SIGINT, SIGTERM,
        // SIGHUP); SDL's event start would install handlers of its own.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        chooseCharacterLocale();
        preferX11();
        DETAIL::NativeX11::rememberErrorHandler();
        DETAIL::NativeX11::installLostConnectionHandler();
        if (!session.startVideo()) {
            // The reason stays SDL's error for the caller to show; the
            // clean-up must not replace it.
            const std::string reason = SDL_GetError();
            Exit_UIA();
            SDL_SetError("%s", reason.c_str());
            return false;
        }
    }
    KeyTable::build();
    if (!WindowClass::registerAll()) {
        Exit_UIA();
        return false;
    }
    CursorTable::load();
    hookDragAndDropIntoWindows();
    // The internal clipboard format's random name is made at start-up.
    ClipBoardFormatHandle::internal();
    return true;
}

void Exit_UIA() {
    SingleInstanceGuard::close();
    DETAIL::X11Connection::close();
    // The cursors, the window kinds, the key table and the displays go
    // with the session, and SDL's video stops.
    DETAIL::SDLSession::end();
    // Last: a connection found lost while it closes ends the program too.
    DETAIL::NativeX11::removeLostConnectionHandler();
}

} // namespace Lumo::UIA
