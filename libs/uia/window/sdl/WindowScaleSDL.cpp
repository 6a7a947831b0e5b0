/*
 * Converts between DPI, scale factors and device pixels for windows, and asks SDL, then X11, for a
 * display's DPI.
 */
#include "uia/window/WindowScale.h"

#include "uia/window/sdl/NativeX11.h"

#include <SDL.h>

#include <cmath>

namespace Lumo::UIA {

float WindowScale::deviceScale(float dpi, bool dpiAware) {
    // Without DPI awareness, and for a zero, negative or NaN DPI, the scale is 1.
    if (!dpiAware || !(dpi > 0))
        return 1.0f;
    return dpi / kBaseDpi;
}

float WindowScale::backBufferScale(float deviceScale, bool integerScaling) {
    if (!integerScaling || !(deviceScale > 0))
        return 1.0f;
    // Rounds up so the back buffer is never smaller than the device: 1.25 gives 2.
    return std::ceil(deviceScale);
}

std::int32_t WindowScale::toDevice(std::int32_t value, float scale) {
    // Rounds to the nearest pixel, with halves away from zero: 7 at scale 1.5 is 10.5, which gives
    // 11.
    return static_cast<std::int32_t>(std::lround(double(value) * double(scale)));
}

std::int32_t WindowScale::fromDevice(std::int32_t value, float scale) {
    // A zero, negative or NaN scale leaves the value unchanged.
    if (!(scale > 0))
        return value;
    return static_cast<std::int32_t>(std::lround(double(value) / double(scale)));
}

float WindowScale::displayDpi(int displayIndex) {
    float diagonal = 0, horizontal = 0, vertical = 0;
    // SDL's horizontal DPI is used only when video is initialised and reports a value above zero.
    if (SDL_WasInit(SDL_INIT_VIDEO) &&
        SDL_GetDisplayDPI(displayIndex, &diagonal, &horizontal, &vertical) == 0 && horizontal > 0)
        return horizontal;
    if (float dpi = DETAIL::NativeX11::screenDpi(); dpi > 0)
        return dpi;
    return kBaseDpi;
}

float WindowScale::serverDpi() {
    return DETAIL::NativeX11::screenDpi();
}

} // namespace Lumo::UIA
