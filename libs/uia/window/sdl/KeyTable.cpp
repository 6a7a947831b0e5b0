/*
 * Translates SDL keycodes, scancodes and modifier states into the toolkit's key codes. build
 * stores a table of fixed codes in the session for editing keys, arrows, function keys and the
 * numeric pad. translate looks a keycode up there under the session's key mutex; a printable key
 * missing from the table falls back to its upper-cased character. translateScancode names letter,
 * digit and punctuation positions by the key at that position, whatever the layout, and hands
 * every other position to translate.
 */
#include "uia/window/sdl/KeyTable.h"

#include "uia/window/sdl/SDLSession.h"

#include <SDL.h>

#include <mutex>
#include <unordered_map>

namespace Lumo::UIA {
namespace {

using DETAIL::SDLSession;

std::unordered_map<std::int32_t, std::uint32_t> fixedCodes() {
    // Pad keys carry this bit on top of a plain code, so the pad Enter differs from the main Enter
    // (5) and pad '+' from the main '+'.
    const std::uint32_t pad = KeyTable::kNumericPad;
    std::unordered_map<std::int32_t, std::uint32_t> t = {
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
        {SDLK_KP_ENTER, pad | 5},
        {SDLK_KP_DIVIDE, pad | '/'},
        {SDLK_KP_MULTIPLY, pad | '*'},
        {SDLK_KP_MINUS, pad | '-'},
        {SDLK_KP_PLUS, pad | '+'},
        {SDLK_KP_PERIOD, pad | '.'},
        {SDLK_KP_COMMA, pad | ','},
        {SDLK_KP_EQUALS, pad | '='},
    };
    const SDL_Keycode functionKeys[] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4,  SDLK_F5,  SDLK_F6,
                                        SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12};
    for (std::uint32_t i = 0; i < 12; ++i)
        t[functionKeys[i]] = 0x10001 + i;
    const SDL_Keycode padDigits[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                     SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};
    for (std::uint32_t i = 0; i < 10; ++i)
        t[padDigits[i]] = pad | ('0' + i);
    return t;
}

// The upper-case form of a printable key's character (ASCII and Latin-1
// letters change case; other characters are kept).
std::uint32_t upperCase(std::uint32_t c) {
    // ASCII letters: 'q' becomes 'Q'.
    if (c >= 'a' && c <= 'z')
        return c - 0x20;
    // Latin-1 lower-case letters sit 0x20 above their capitals (0xE9 becomes 0xC9); 0xF7 is the
    // division sign and is kept.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    return c;
}

} // namespace

void KeyTable::build() {
    SDLSession* session = SDLSession::current();
    if (!session)
        return;
    // The table is made before locking, so the mutex is held only for the move.
    auto table = fixedCodes();
    std::lock_guard lock(session->keys().mutex);
    session->keys().table = std::move(table);
}

void KeyTable::clear() {
    SDLSession* session = SDLSession::current();
    if (!session)
        return;
    std::lock_guard lock(session->keys().mutex);
    session->keys().table.clear();
}

bool KeyTable::isBuilt() {
    SDLSession* session = SDLSession::current();
    if (!session)
        return false;
    std::lock_guard lock(session->keys().mutex);
    return !session->keys().table.empty();
}

std::uint32_t KeyTable::translate(std::int32_t sdlKeycode) {
    SDLSession* session = SDLSession::current();
    if (!session)
        return 0;
    {
        std::lock_guard lock(session->keys().mutex);
        const auto& table = session->keys().table;
        // An empty table means build() has not run, and every key then gives 0, printable ones
        // included.
        if (table.empty())
            return 0;
        if (auto it = table.find(sdlKeycode); it != table.end())
            return it->second;
    }
    // Printable keys have their character as key code; the others carry
    // SDL's scancode bit.
    if (sdlKeycode < 0x20 || sdlKeycode == 0x7F || (sdlKeycode & SDLK_SCANCODE_MASK))
        return 0;
    // Control characters, DEL and scancode-based keycodes missing from the table give 0; 'a' gives
    // 'A'.
    return upperCase(static_cast<std::uint32_t>(sdlKeycode));
}

std::uint32_t KeyTable::translateScancode(std::int32_t sdlScancode) {
    // A letter position gives its letter whatever the layout puts there.
    if (sdlScancode >= SDL_SCANCODE_A && sdlScancode <= SDL_SCANCODE_Z)
        return 'A' + std::uint32_t(sdlScancode - SDL_SCANCODE_A);
    if (sdlScancode >= SDL_SCANCODE_1 && sdlScancode <= SDL_SCANCODE_9)
        return '1' + std::uint32_t(sdlScancode - SDL_SCANCODE_1);
    switch (sdlScancode) {
    case SDL_SCANCODE_0:
        return '0';
    case SDL_SCANCODE_SPACE:
        return ' ';
    case SDL_SCANCODE_MINUS:
        return '-';
    case SDL_SCANCODE_EQUALS:
        return '=';
    case SDL_SCANCODE_LEFTBRACKET:
        return '[';
    case SDL_SCANCODE_RIGHTBRACKET:
        return ']';
    case SDL_SCANCODE_BACKSLASH:
        return '\\';
    case SDL_SCANCODE_SEMICOLON:
        return ';';
    case SDL_SCANCODE_APOSTROPHE:
        return '\'';
    case SDL_SCANCODE_GRAVE:
        return '`';
    case SDL_SCANCODE_COMMA:
        return ',';
    case SDL_SCANCODE_PERIOD:
        return '.';
    case SDL_SCANCODE_SLASH:
        return '/';
    // Other positions fall through to the key the current layout assigns them, translated as a
    // keycode.
    default:
        break;
    }
    // The other positions (numeric pad, function and editing keys) have the
    // same key on every layout.
    return translate(SDL_GetKeyFromScancode(SDL_Scancode(sdlScancode)));
}

std::uint32_t KeyTable::modifiers(std::uint16_t sdlModifiers) {
    std::uint32_t bits = 0;
    // KMOD_SHIFT covers both Shift keys, and likewise for Control, Alt and the system key.
    if (sdlModifiers & KMOD_SHIFT)
        bits |= kShift;
    if (sdlModifiers & KMOD_CTRL)
        bits |= kControl;
    if (sdlModifiers & KMOD_ALT)
        bits |= kAlt;
    if (sdlModifiers & KMOD_CAPS)
        bits |= kCapsLock;
    // The system key counts only together with Shift, Control or Alt: system key plus Control
    // gives kControl | kSystemKey, while the system key alone gives no bit.
    if ((sdlModifiers & KMOD_GUI) && bits & (kShift | kControl | kAlt))
        bits |= kSystemKey;
    return bits;
}

} // namespace Lumo::UIA
