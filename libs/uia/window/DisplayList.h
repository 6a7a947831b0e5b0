#pragma once
// The displays of the desktop: each display's bounds and its usable area
// (without panels and docks), and the union of all bounds. Filled when an
// application initialises and when the display configuration changes; the
// window layer places windows with it. The list belongs to the SDL session
// (Init_UIA to Exit_UIA): outside one it is empty and stays so.
#include <vector>

namespace Lumo::UIA {

class DisplayList {
public:
    // Right and bottom exclusive.
    struct tRect {
        int left = 0, top = 0, right = 0, bottom = 0;
        friend bool operator==(const tRect&, const tRect&) = default;
    };
    struct tDisplay {
        tRect bounds;
        tRect workArea;
    };

    // Re-reads the displays from SDL (empty when SDL's video is not started),
    // sorted by position: left to right, then top to bottom.
    static void refresh();
    static void clear();
    static std::vector<tDisplay> displays();
    static tRect unionOfBounds();
};

} // namespace Lumo::UIA
