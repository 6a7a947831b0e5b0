/*
 * Maps cursor indexes to SDL system cursors and keeps the created cursors in one process-wide
 * array. load frees the previous cursors and creates one per index that has a system cursor,
 * release frees them all, and cursor reads one slot. All three lock the same mutex around the
 * shared array.
 */
#include "uia/CursorTable.h"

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

// Guards g_cursors for load, release and cursor.
std::mutex g_mutex;
std::array<SDL_Cursor*, CursorTable::kCount> g_cursors{};

} // namespace

std::optional<int> CursorTable::systemCursor(int index) {
    // Gives nothing for an out-of-range index and for the hidden-cursor entry.
    if (index < 0 || index >= kCount || kSystemCursors[index] < 0)
        return std::nullopt;
    return kSystemCursors[index];
}

void CursorTable::load() {
    // Called before taking the lock because release locks the same non-recursive mutex itself;
    // locking first would deadlock.
    release();
    std::lock_guard lock(g_mutex);
    for (int i = 0; i < kCount; ++i)
        if (auto id = systemCursor(i))
            g_cursors[i] = SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(*id));
}

void CursorTable::release() {
    std::lock_guard lock(g_mutex);
    for (SDL_Cursor*& c : g_cursors) {
        if (c)
            SDL_FreeCursor(c);
        c = nullptr;
    }
}

SDL_Cursor* CursorTable::cursor(int index) {
    std::lock_guard lock(g_mutex);
    // Null for an out-of-range index, the hidden cursor, or any slot before load.
    return index >= 0 && index < kCount ? g_cursors[index] : nullptr;
}

} // namespace Lumo::UIA
