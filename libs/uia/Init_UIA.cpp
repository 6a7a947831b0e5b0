#include "uia/Init_UIA.h"

#include "uia/CursorTable.h"
#include "uia/KeyTable.h"
#include "uia/SingleInstanceGuard.h"
#include "uia/WindowClass.h"

#include <SDL.h>

namespace Lumo::UIA {
namespace {

bool g_videoStarted = false;

} // namespace

bool Init_UIA() {
    if (!g_videoStarted) {
        // Closing the last window is a close request of that window, which
        // the application may refuse; it must not end the loop by itself.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Exit_UIA();
            return false;
        }
        g_videoStarted = true;
    }
    KeyTable::build();
    if (!WindowClass::registerAll()) {
        Exit_UIA();
        return false;
    }
    CursorTable::load();
    return true;
}

void Exit_UIA() {
    SingleInstanceGuard::close();
    CursorTable::release();
    WindowClass::unregisterAll();
    KeyTable::clear();
    if (g_videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g_videoStarted = false;
    }
}

} // namespace Lumo::UIA
