#pragma once
// The whole scale the updater's window is drawn at (1, 2 or 3): --scale N,
// else GDK_SCALE (the desktop's integer scale on X11), else the X server's
// DPI (Xft.dpi, else the screen's size): 144 DPI and above gives 2, 240 and
// above 3. The window's size, pictures, text and clicks all follow it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Lumo {

class WindowScaleChoice {
public:
    static constexpr std::int32_t kLargestScale = 3;
    static constexpr const char* kEnvironmentVariable = "GDK_SCALE";

    // option: --scale's value, 0 when not given; environment: the
    // variable's text, null when unset; dpi: asked only when neither says
    // (0: unknown).
    static std::int32_t choose(std::int32_t option, const char* environment,
                               const std::function<float()>& dpi);
    // A whole number from 1 up, the largest scale at most; nothing for
    // anything else (empty, 0, negative, not a whole number).
    static std::optional<std::int32_t> fromEnvironment(const char* text);
    static std::int32_t fromDpi(float dpi);
    // --scale's value: 1 to kLargestScale, or nothing.
    static std::optional<std::int32_t> parseOption(const std::string& text);
};

} // namespace Lumo
