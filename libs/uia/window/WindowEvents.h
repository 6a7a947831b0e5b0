#pragma once
// The records that window events carry (codes in EventTypes.h). Modifier
// states use the bits of KeyTable (Shift, Control, Alt, Caps Lock, system
// key); positions are device-independent pixels of the client area unless a
// field says otherwise.
#include <cstdint>
#include <string>

namespace Lumo::UIA {

class HMenu;

// kSizeChanged.
struct tSizeEvent {
    enum eState : std::uint32_t { eNormal = 0, eMaximized = 1, eMinimized = 2 };
    std::uint32_t state = eNormal;
};

// kQuerySizeLimits: the owner fills what it wants limited.
struct tSizeLimits {
    static constexpr std::uint32_t kMinimumGiven = 0x1;
    static constexpr std::uint32_t kMaximumGiven = 0x2;
    std::uint32_t given = 0;
    std::int32_t minWidth = 0, minHeight = 0;
    std::int32_t maxWidth = 0, maxHeight = 0;
};

// kQueryPreferredSize: the owner fills the client size it wants to zoom to.
struct tPreferredSize {
    std::int32_t width = 0, height = 0;
};

// kWindowCloseRequested: the owner clears mayClose to keep the window open.
struct tCloseRequest {
    bool mayClose = true;
};

// kScaleChanged.
struct tScaleEvent {
    float backBufferScale = 1.0f;
};

// kMouseButton.
struct tMouseButtonEvent {
    enum eButton : std::uint32_t { eLeft = 1, eRight = 2, eMiddle = 4 };
    enum eKind : std::uint32_t { ePress = 1, eRelease = 2, eDoubleClick = 3 };
    std::int32_t x = 0, y = 0;
    std::uint32_t modifiers = 0;
    std::uint32_t button = eLeft;
    std::uint32_t kind = ePress;
};

// kMouseMove, kMouseMoveCaptured, kMouseEnter, kMouseLeave. While relative
// mouse input runs, x and y include the accumulated relative offset.
struct tMouseMoveEvent {
    std::int32_t x = 0, y = 0;
    std::uint32_t modifiers = 0;
};

// kMouseWheel: x and y in device pixels of the client area; delta is 120 per
// notch, positive away from the user (or to the right); vertical is 0 for a
// horizontal wheel and while Shift is held.
struct tWheelEvent {
    std::int32_t x = 0, y = 0;
    std::uint32_t modifiers = 0;
    std::int32_t delta = 0;
    std::uint32_t vertical = 1;
};

// kRawMouse: the motion of relative mouse input.
struct tRawMouseEvent {
    std::int32_t x = 0, y = 0;
    std::uint32_t modifiers = 0;
    float dx = 0, dy = 0;
};

// kKeyDown, kKeyUp: keyCode is the KeyTable code with the modifier bits;
// scanKeyCode the code of the key's position; firstPress is 0 for an
// auto-repeat (key down only).
struct tKeyEvent {
    std::uint32_t keyCode = 0;
    std::uint32_t scanKeyCode = 0;
    std::uint32_t firstPress = 1;
};

// kCharacter, kDeadKey: UTF-8 text.
struct tTextEvent {
    std::string text;
};

// kModifiersChanged.
struct tModifierEvent {
    std::uint32_t modifiers = 0;
};

// kMenuItemQuery: the owner may enable, disable or check the item.
struct tMenuItemQuery {
    std::uint32_t command = 0;
    HMenu* menu = nullptr;
};

} // namespace Lumo::UIA
