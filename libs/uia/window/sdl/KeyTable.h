#pragma once
// Translates SDL key codes into the toolkit's key codes: printable keys give
// their upper-case character, keys on the numeric pad add kNumericPad, and
// the other keys have fixed codes (Escape 1 ... F12 0x1000C). Built by
// Init_UIA into the SDL session; keys without a code give 0, and so does
// every key outside a session.
#include <cstdint>

namespace Lumo::UIA {

class KeyTable {
public:
    static constexpr std::uint32_t kNumericPad = 0x00800000;
    // Modifier bits carried next to a key code.
    static constexpr std::uint32_t kShift = 0x10000000;
    static constexpr std::uint32_t kControl = 0x20000000;
    static constexpr std::uint32_t kAlt = 0x40000000;
    static constexpr std::uint32_t kCapsLock = 0x02000000;
    // Reported only together with Shift, Control or Alt.
    static constexpr std::uint32_t kSystemKey = 0x01000000;

    static void build();
    static void clear();
    static bool isBuilt();

    // sdlKeycode is an SDL_Keycode.
    static std::uint32_t translate(std::int32_t sdlKeycode);
    // The code of a key's position (an SDL_Scancode) whatever the layout:
    // the key code the key has on a US keyboard; numeric-pad keys carry
    // kNumericPad. 0 for positions without a code.
    static std::uint32_t translateScancode(std::int32_t sdlScancode);
    // sdlModifiers is an SDL_Keymod.
    static std::uint32_t modifiers(std::uint16_t sdlModifiers);
};

} // namespace Lumo::UIA
