#include "uia/window/sdl/CursorTable.h"

#include "uia/window/sdl/SDLSession.h"

#include <SDL.h>

#include <array>
#include <mutex>

namespace Lumo::UIA {
namespace {

// Index → system cursor; -1 is the hidden cursor. SDL has no up arrow, so
// index 10 shows the arrow.
constexpr std::array<int, CursorTable::kCount> kSystemCursors = {
    SDL_SYSTEM_CURSOR_ARROW,
    SDL_SYSTEM_CURSOR_CROSSHAIR,
    SDL_SYSTEM_CURSOR_HAND,
    SDL_SYSTEM_CURSOR_IBEAM,
    SDL_SYSTEM_CURSOR_NO,
    SDL_SYSTEM_CURSOR_SIZEALL,
    SDL_SYSTEM_CURSOR_SIZENESW,
    SDL_SYSTEM_CURSOR_SIZENS,
    SDL_SYSTEM_CURSOR_SIZENWSE,
    SDL_SYSTEM_CURSOR_SIZEWE,
    SDL_SYSTEM_CURSOR_ARROW,
    SDL_SYSTEM_CURSOR_WAIT,
    -1,
    SDL_SYSTEM_CURSOR_HAND,
    SDL_SYSTEM_CURSOR_HAND,
    SDL_SYSTEM_CURSOR_ARROW,
    SDL_SYSTEM_CURSOR_ARROW,
};

using DETAIL::SDLSession;

} // namespace

std::optional<int> CursorTable::systemCursor(int index) {
    if (index < 0 || index >= kCount || kSystemCursors[index] < 0)
        return std::nullopt;
    return kSystemCursors[index];
}

void CursorTable::load() {
    release();
    SDLSession* session = SDLSession::current();
    if (!session)
        return;
    std::lock_guard lock(session->cursors().mutex);
    session->cursors().loaded = true;
}

void CursorTable::release() {
    SDLSession* session = SDLSession::current();
    if (!session)
        return;
    SDLSession::tCursors& cursors = session->cursors();
    std::lock_guard lock(cursors.mutex);
    for (SDL_Cursor*& c : cursors.made) {
        if (c)
            SDL_FreeCursor(c);
        c = nullptr;
    }
    cursors.tried = {};
    cursors.loaded = false;
}

SDL_Cursor* CursorTable::cursor(int index) {
    SDLSession* session = SDLSession::current();
    if (!session)
        return nullptr;
    SDLSession::tCursors& cursors = session->cursors();
    std::lock_guard lock(cursors.mutex);
    if (!cursors.loaded || index < 0 || index >= kCount)
        return nullptr;
    // Made on first use: each one reads a theme file and talks to the
    // display, and most windows only ever show the arrow.
    if (!cursors.tried[index]) {
        cursors.tried[index] = true;
        if (auto id = systemCursor(index))
            cursors.made[index] = SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(*id));
    }
    return cursors.made[index];
}

} // namespace Lumo::UIA
