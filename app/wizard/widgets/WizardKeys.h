#pragma once
// The keys the wizard and its question panel answer, read from the window's
// key-down record: Return (the numeric pad's Enter too), Escape, Tab and
// Shift+Tab, and whether the key is held down (an auto-repeat).
#include "uia/loop/EventTypes.h"
#include "uia/window/WindowEvents.h"

#include <cstdint>

namespace Lumo::WizardKeys {

enum eKey { eOther, eReturn, eEscape, eTab, eBackTab };

struct tKey {
    eKey key = eOther;
    bool repeat = false;
};

// The key of a key-down event (code and its record); eOther for any other
// event or key.
inline tKey read(std::uint32_t code, const void* data) {
    // Key codes once the modifier bits and the numeric-pad bit are dropped.
    constexpr std::uint32_t kKeyCodeBits = 0x1FFFF;
    constexpr std::uint32_t kEscapeKey = 1;
    constexpr std::uint32_t kTabKey = 3;
    constexpr std::uint32_t kReturnKey = 5;
    constexpr std::uint32_t kShiftBit = 0x10000000;
    if (code != UIA::Events::kKeyDown || !data)
        return {};
    const auto& event = *static_cast<const UIA::tKeyEvent*>(data);
    const bool repeat = event.firstPress == 0;
    switch (event.keyCode & kKeyCodeBits) {
    case kReturnKey:
        return {eReturn, repeat};
    case kEscapeKey:
        return {eEscape, repeat};
    case kTabKey:
        return {(event.keyCode & kShiftBit) ? eBackTab : eTab, repeat};
    default:
        return {eOther, repeat};
    }
}

} // namespace Lumo::WizardKeys
