/*
 * Computes the move that brings enough of a window into a work area, and picks the smallest such
 * move over all monitors.
 */
#include "uia/window/WindowPlacement.h"

#include "uia/window/DisplayList.h"

#include <algorithm>
#include <cstdlib>

namespace Lumo::UIA {

GP::Point WindowPlacement::correction(GP::Point p, std::int32_t width, const GP::Rect& area) {
    // Narrower windows count as 250 wide. Example: left edge 0, x -400, width 500: right edge 100
    // < 250, so c.x = 0+400-500+250 = 150 and the right edge lands at 250.
    const std::int32_t w = std::max(width, kMinVisibleWidth);
    GP::Point c;
    if (p.x + w - area.left < kMinVisibleWidth)
        c.x = area.left - p.x - w + kMinVisibleWidth;
    else if (area.right - p.x < kMinVisibleWidth)
        c.x = area.right - p.x - kMinVisibleWidth;
    if (p.y < area.top)
        c.y = area.top - p.y;
    else if (area.bottom - p.y < kMinVisibleHeight)
        c.y = area.bottom - p.y - kMinVisibleHeight;
    return c;
}

GP::Point WindowPlacement::keepOnMonitor(GP::Point position, std::int32_t width,
                                         const std::vector<GP::Rect>& workAreas) {
    bool haveBest = false;
    GP::Point best;
    for (const GP::Rect& area : workAreas) {
        GP::Point c = correction(position, width, area);
        if (c.x == 0 && c.y == 0)
            return position;
        // A candidate replaces the best only when it is no larger on both axes; when neither wins
        // on both, the earlier one stays.
        if (!haveBest || (std::abs(c.x) <= std::abs(best.x) && std::abs(c.y) <= std::abs(best.y))) {
            best = c;
            haveBest = true;
        }
    }
    // With no work areas, best stays zero and the position is returned unchanged.
    return {position.x + best.x, position.y + best.y};
}

GP::Point WindowPlacement::keepOnMonitor(GP::Point position, std::int32_t width) {
    auto displays = DisplayList::displays();
    // An empty list may just not have been read yet, so it is read from SDL once before use.
    if (displays.empty()) {
        DisplayList::refresh();
        displays = DisplayList::displays();
    }
    std::vector<GP::Rect> areas;
    for (const auto& d : displays)
        areas.push_back({d.workArea.left, d.workArea.top, d.workArea.right, d.workArea.bottom});
    return keepOnMonitor(position, width, areas);
}

} // namespace Lumo::UIA
