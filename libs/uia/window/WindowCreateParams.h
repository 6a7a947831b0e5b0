#pragma once
// What a caller fills before creating a window: which of the fields count
// (flags), the kind of window (options), DPI behaviour, position and size,
// title, background colour and parent.
#include <cstdint>
#include <string>

namespace Lumo::UIA {

class WindowBase;

struct WindowCreateParams {
    // flags
    static constexpr std::uint32_t kSizeGiven = 0x1;
    static constexpr std::uint32_t kPositionGiven = 0x2;
    // The size is the client area's (on this platform every size is).
    static constexpr std::uint32_t kClientSize = 0x4;
    static constexpr std::uint32_t kTitleGiven = 0x10;
    static constexpr std::uint32_t kBackgroundGiven = 0x20;
    static constexpr std::uint32_t kParentGiven = 0x40;
    static constexpr std::uint32_t kPositionInDevicePixels = 0x80;
    static constexpr std::uint32_t kSizeInDevicePixels = 0x100;

    // options
    static constexpr std::uint32_t kFixedSize = 0x1;
    static constexpr std::uint32_t kPopup = 0x80;
    static constexpr std::uint32_t kDropTarget = 0x400;
    static constexpr std::uint32_t kLayered = 0x1000;
    static constexpr std::uint32_t kKeepZOrder = 0x4000;
    static constexpr std::uint32_t kZoomMenuItem = 0x20000;
    static constexpr std::uint32_t kToolbarMenuItem = 0x40000;

    std::uint32_t flags = 0;
    std::uint32_t options = 0;
    // The window follows the DPI of its display.
    bool dpiScaling = false;
    // Kept for callers that set it; there is no per-thread DPI hosting here.
    bool mixedHosting = false;
    // Take the parent's DPI behaviour.
    bool followParent = false;
    // The back-buffer scale is the device scale rounded up to a whole number.
    bool integerScaling = false;
    // A whole scale (1, 2, 3...) for both the device and the back buffer,
    // whatever the display's DPI, for a program that chooses its own (a
    // command-line option, the desktop's scale setting); the window then
    // does not follow DPI changes. 0: the scales come from the fields above.
    std::int32_t fixedScale = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::string title;
    // 0xRRGGBB; 0 means the desktop's window colour (white).
    std::uint32_t backgroundColour = 0;
    WindowBase* parent = nullptr;
};

} // namespace Lumo::UIA
