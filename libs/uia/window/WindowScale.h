#pragma once
// The scales of a window. The device scale maps device-independent pixels
// (96 per inch) onto the display's pixels: DPI ÷ 96 for a window that
// follows the display's DPI, 1.0 for a DPI-unaware one. The back-buffer
// scale is what the owner renders at: 1.0, or with integer scaling the
// device scale rounded up to a whole number; presenting maps the back
// buffer onto the device pixels.
#include <cstdint>

namespace Lumo::UIA {

class WindowScale {
public:
    static constexpr float kBaseDpi = 96.0f;

    // A DPI that is not positive counts as 96.
    static float deviceScale(float dpi, bool dpiAware);
    static float backBufferScale(float deviceScale, bool integerScaling);
    // Rounded to the nearest integer.
    static std::int32_t toDevice(std::int32_t value, float scale);
    static std::int32_t fromDevice(std::int32_t value, float scale);
    // The DPI of the SDL display: SDL's answer, else what the X server says;
    // 96 when nothing is known.
    static float displayDpi(int displayIndex);
    // The DPI the desktop sets for text, as the X server tells it: the
    // Xft.dpi resource, else the screen's size in pixels and millimetres;
    // 0 when there is no X server. Needs no SDL video.
    static float serverDpi();
};

} // namespace Lumo::UIA
