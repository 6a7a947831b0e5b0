#pragma once
// The wizard's pictures by name at the sizes its stylesheet's rules fit
// (frame strips stacked top to bottom), for benchmarks that stand in
// pictures of their own for the artwork.
#include <cstdint>

namespace Lumo::Bench {

struct tPictureSize {
    const char* name;
    std::int32_t width, height;
};

inline constexpr tPictureSize kWizardPictureSizes[] = {
    {"Bg_Header_FU.png", 609, 38},
    {"Logo_Lumo.png", 29, 21},
    {"Bg_Inner_FU.png", 100, 100},
    {"Bg_Status.png", 100, 153},
    {"Icon_Big_Status.png", 23, 46},
    {"Busywheel.png", 22, 264},
    {"button_forward_FU.png", 105, 231},
    {"button_forward_focus_FU.png", 105, 231},
    {"Bg_Content.png", 100, 100},
    {"Text_Display.png", 100, 72},
    {"device.png", 92, 72},
    {"Bg_Overlay_FU.png", 452, 277},
};

} // namespace Lumo::Bench
