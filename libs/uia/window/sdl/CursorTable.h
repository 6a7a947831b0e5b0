#pragma once
// The mouse cursors a window can show, by the toolkit's cursor index (0 to
// 16), mapped onto SDL's system cursors. Index 12 hides the cursor. Made
// available by Init_UIA (load), kept by the SDL session until Exit_UIA, and
// each made on its first use; a video
// driver without system cursors leaves the entries empty, which means the
// default cursor.
#include <optional>

struct SDL_Cursor;

namespace Lumo::UIA {

class CursorTable {
public:
    static constexpr int kCount = 17;
    static constexpr int kHidden = 12;

    // The SDL_SystemCursor for an index; nothing for the hidden cursor and
    // for indexes outside the table.
    static std::optional<int> systemCursor(int index);

    static void load();
    static void release();
    // The cursor, made on first use, or null (default cursor, hidden cursor,
    // not loaded). Call it on the video thread.
    static SDL_Cursor* cursor(int index);
};

} // namespace Lumo::UIA
