#pragma once
// The canvas a pane paints into: the window's back-buffer picture, the scale
// from pane coordinates to its pixels, and the drawing origin (in pane
// coordinates) that painting moves to each widget's corner in turn.
#include "gp/Point.h"
#include "gp/Rect.h"

#include <vector>

namespace Lumo::UIA {
class Picture;
}

namespace Lumo::Lwl {

class BackgroundDrawingCanvas {
public:
    explicit BackgroundDrawingCanvas(UIA::Picture& target, float scale = 1.0f)
        : m_target(target), m_scale(scale) {}

    UIA::Picture& target() const { return m_target; }
    float scale() const { return m_scale; }
    void setScale(float scale) { m_scale = scale > 0.0f ? scale : 1.0f; }
    GP::Point origin() const { return m_origin; }
    void setOrigin(GP::Point origin) { m_origin = origin; }
    // Keeps the origin for restore().
    void save() { m_saved.push_back(m_origin); }
    void restore();

    // A rectangle relative to the origin in the target's pixels: each edge
    // multiplied by the scale and rounded to the nearest integer.
    GP::Rect toTarget(const GP::Rect& rect) const;
    // The same for a rectangle in pane coordinates (origin ignored).
    GP::Rect paneToTarget(const GP::Rect& rect) const;

private:
    UIA::Picture& m_target;
    float m_scale;
    GP::Point m_origin;
    std::vector<GP::Point> m_saved;
};

} // namespace Lumo::Lwl
