#include "uia/window/sdl/CursorTable.h"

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

std::mutex g_mutex;
bool g_loaded = false;
std::array<SDL_Cursor*, CursorTable::kCount> g_cursors{};
std::array<bool, CursorTable::kCount> g_tried{};

} // namespace

std::optional<int> CursorTable::systemCursor(int index) {
    if (index < 0 || index >= kCount || kSystemCursors[index] < 0)
        return std::nullopt;
    return kSystemCursors[index];
}

void CursorTable::load() {
    release();
    std::lock_guard lock(g_mutex);
    g_loaded = true;
}

void CursorTable::release() {
    std::lock_guard lock(g_mutex);
    for (SDL_Cursor*& c : g_cursors) {
        if (c)
            SDL_FreeCursor(c);
        c = nullptr;
    }
    g_tried = {};
    g_loaded = false;
}

SDL_Cursor* CursorTable::cursor(int index) {
    std::lock_guard lock(g_mutex);
    if (!g_loaded || index < 0 || index >= kCount)
        return nullptr;
    // Made on first use: each one reads a theme file and talks to the
    // display, and most windows only ever show the arrow.
    if (!g_tried[index]) {
        g_tried[index] = true;
        if (auto id = systemCursor(index))
            g_cursors[index] = SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(*id));
    }
    return g_cursors[index];
}

} // namespace Lumo::UIA
