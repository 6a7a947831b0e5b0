#pragma once
// Keeps a window reachable on a monitor: at least 250 pixels of its width
// inside a monitor's work area horizontally, its top not above the work
// area and at least 50 pixels of it above the work area's bottom. A position
// that meets this on some monitor stays; otherwise the smallest correction
// any monitor asks for is applied.
#include "gp/Point.h"
#include "gp/Rect.h"

#include <vector>

namespace Lumo::UIA {

class WindowPlacement {
public:
    static constexpr std::int32_t kMinVisibleWidth = 250;
    static constexpr std::int32_t kMinVisibleHeight = 50;

    // The move that brings a window of the width at position onto the work area.
    static GP::Point correction(GP::Point position, std::int32_t width, const GP::Rect& workArea);
    // No monitors: the position stays.
    static GP::Point keepOnMonitor(GP::Point position, std::int32_t width,
                                   const std::vector<GP::Rect>& workAreas);
    // With the work areas of the display list (read from SDL when empty).
    static GP::Point keepOnMonitor(GP::Point position, std::int32_t width);
};

} // namespace Lumo::UIA
