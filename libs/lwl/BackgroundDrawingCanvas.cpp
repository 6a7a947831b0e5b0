/*
 * Maps rectangles from pane coordinates to the target's pixels and keeps a stack of drawing
 * origins. save and restore must pair up, and toTarget shifts by the current origin before
 * scaling.
 */
#include "lwl/BackgroundDrawingCanvas.h"

#include <cmath>

namespace Lumo::Lwl {
namespace {

std::int32_t scaled(std::int32_t value, float scale) {
    return static_cast<std::int32_t>(std::lround(double(value) * double(scale)));
}

} // namespace

void BackgroundDrawingCanvas::restore() {
    // An unmatched restore leaves the origin as it is.
    if (m_saved.empty())
        return;
    m_origin = m_saved.back();
    m_saved.pop_back();
}

GP::Rect BackgroundDrawingCanvas::toTarget(const GP::Rect& rect) const {
    return paneToTarget({rect.left + m_origin.x, rect.top + m_origin.y, rect.right + m_origin.x,
                         rect.bottom + m_origin.y});
}

GP::Rect BackgroundDrawingCanvas::paneToTarget(const GP::Rect& rect) const {
    return {scaled(rect.left, m_scale), scaled(rect.top, m_scale), scaled(rect.right, m_scale),
            scaled(rect.bottom, m_scale)};
}

} // namespace Lumo::Lwl
