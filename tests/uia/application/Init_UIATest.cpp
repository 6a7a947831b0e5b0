/*
 * Tests the start and stop of the UIA layer over SDL. Each fixture test starts it in SetUp and
 * stops it in TearDown, and the tests check that the key table, the session, the window class and
 * the display list live only between Init_UIA and Exit_UIA. Key codes and modifier masks are
 * compared with fixed toolkit values, and the display list is compared with SDL's display bounds.
 * The cursor table test uses no fixture, so it runs without Init_UIA.
 */
#include "uia/application/Init_UIA.h"
#include "uia/window/DisplayList.h"
#include "uia/window/sdl/CursorTable.h"
#include "uia/window/sdl/KeyTable.h"
#include "uia/window/sdl/SDLSession.h"
#include "uia/window/sdl/WindowClass.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace Lumo::UIA;

class Init_UIATest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
    // half-built table.
    void SetUp() override { ASSERT_TRUE(Init_UIA()); }
    // gtest runs this even after a failed assertion in the body. Tests that call Exit_UIA
    // themselves start again first, so this call always stops a live start.
    void TearDown() override { Exit_UIA(); }
};

TEST_F(Init_UIATest, KeysTranslateToTheToolkitCodes) {
    // The numeric-pad bit is OR-ed onto the character, so keypad keys stay distinct from the main
    // row: SDLK_KP_0 gives pad | '0', while SDLK_5 gives plain '5'. Keys with no entry, such as
    // left Shift or F13, translate to 0.
    const std::uint32_t pad = KeyTable::kNumericPad;
    const struct {
        SDL_Keycode key;
        std::uint32_t code;
    } cases[] = {
        {SDLK_a, 'A'},
        {SDLK_z, 'Z'},
        {SDLK_5, '5'},
        {SDLK_SPACE, ' '},
        {SDLK_COMMA, ','},
        {0xE4 /* a umlaut */, 0xC4},
        {SDLK_ESCAPE, 1},
        {SDLK_BACKSPACE, 2},
        {SDLK_TAB, 3},
        {SDLK_RETURN, 5},
        {SDLK_INSERT, 8},
        {SDLK_DELETE, 9},
        {SDLK_HOME, 10},
        {SDLK_END, 11},
        {SDLK_PAGEUP, 12},
        {SDLK_PAGEDOWN, 13},
        {SDLK_UP, 14},
        {SDLK_DOWN, 15},
        {SDLK_LEFT, 16},
        {SDLK_RIGHT, 17},
        {SDLK_NUMLOCKCLEAR, 18},
        {SDLK_F1, 0x10001},
        {SDLK_F12, 0x1000C},
        {SDLK_KP_0, pad | '0'},
        {SDLK_KP_9, pad | '9'},
        {SDLK_KP_ENTER, pad | 5},
        {SDLK_KP_PLUS, pad | '+'},
        {SDLK_LSHIFT, 0},
        {SDLK_F13, 0},
    };
    // Streaming the SDL key name into the message names the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ(KeyTable::translate(c.key), c.code) << SDL_GetKeyName(c.key);

    // Left and right variants set the same flag: LSHIFT with RCTRL gives kShift | kControl and
    // nothing else.
    EXPECT_EQ(KeyTable::modifiers(KMOD_LSHIFT | KMOD_RCTRL), KeyTable::kShift | KeyTable::kControl);
    EXPECT_EQ(KeyTable::modifiers(KMOD_CAPS), KeyTable::kCapsLock);
    // The GUI key alone yields no flag, but together with Alt the result carries kSystemKey as
    // well as kAlt.
    EXPECT_EQ(KeyTable::modifiers(KMOD_LGUI), 0u);
    EXPECT_EQ(KeyTable::modifiers(KMOD_LGUI | KMOD_LALT), KeyTable::kAlt | KeyTable::kSystemKey);
}

// After Exit_UIA, even Escape translates to 0. Init_UIA builds the table again, so Escape gives 1,
// and the fixture is left started for TearDown.
TEST_F(Init_UIATest, ShutdownEmptiesTheKeyTable) {
    Exit_UIA();
    EXPECT_FALSE(KeyTable::isBuilt());
    EXPECT_EQ(KeyTable::translate(SDLK_ESCAPE), 0u);
    ASSERT_TRUE(Init_UIA());
    EXPECT_EQ(KeyTable::translate(SDLK_ESCAPE), 1u);
}

// Everything the SDL half keeps belongs to the session: nothing of it
// outlives the shutdown, and a new start begins from scratch.
TEST_F(Init_UIATest, ShutdownEndsTheSessionWithEverythingItKept) {
    ASSERT_NE(DETAIL::SDLSession::current(), nullptr);
    // The list is filled while the session is live, so the emptiness checked after Exit_UIA shows
    // that shutdown cleared it.
    DisplayList::refresh();
    ASSERT_FALSE(DisplayList::displays().empty());
    Exit_UIA();
    EXPECT_EQ(DETAIL::SDLSession::current(), nullptr);
    EXPECT_FALSE(WindowClass::isRegistered());
    EXPECT_TRUE(DisplayList::displays().empty());
    DisplayList::refresh(); // without a session there is nothing to fill
    EXPECT_TRUE(DisplayList::displays().empty());
    // A restart registers the window class again but does not refill the display list.
    ASSERT_TRUE(Init_UIA());
    EXPECT_TRUE(WindowClass::isRegistered());
    EXPECT_TRUE(DisplayList::displays().empty()); // until the application fills it
}

// Index 12 has no system cursor, so value_or turns its empty optional into -1. Indexes outside 0
// to kCount - 1 also give no value, and cursor() returns nullptr for them.
TEST(CursorTableTest, IndexesMapOntoSystemCursors) {
    const int expected[CursorTable::kCount] = {SDL_SYSTEM_CURSOR_ARROW,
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
                                               SDL_SYSTEM_CURSOR_ARROW};
    for (int i = 0; i < CursorTable::kCount; ++i)
        EXPECT_EQ(CursorTable::systemCursor(i).value_or(-1), expected[i]) << i;
    EXPECT_FALSE(CursorTable::systemCursor(-1));
    EXPECT_FALSE(CursorTable::systemCursor(CursorTable::kCount));
    EXPECT_EQ(CursorTable::cursor(CursorTable::kCount), nullptr);
}

TEST_F(Init_UIATest, DisplayListComesFromTheDisplayBounds) {
    DisplayList::refresh();
    auto displays = DisplayList::displays();
    // There is one entry per SDL video display, in SDL's order.
    ASSERT_EQ(displays.size(), static_cast<std::size_t>(SDL_GetNumVideoDisplays()));
    ASSERT_FALSE(displays.empty());
    SDL_Rect bounds;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
    // SDL's x, y, w, h become x, y, x + w, y + h. For example, a 1920 by 1080 display at 0,0
    // becomes {0, 0, 1920, 1080}.
    EXPECT_EQ(displays[0].bounds,
              (DisplayList::tRect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h}));
    // The union covers every display, so it is at least as wide as display 0.
    EXPECT_EQ(DisplayList::unionOfBounds().right - DisplayList::unionOfBounds().left >= bounds.w,
              true);
    // clear empties the list without stopping the session.
    DisplayList::clear();
    EXPECT_TRUE(DisplayList::displays().empty());
}
