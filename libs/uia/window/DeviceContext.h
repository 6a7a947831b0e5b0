#pragma once
// The painting target a window hands its owner with the paint event: the
// window's back buffer, the damaged area to repaint and the two scales.
// The owner draws into target() (or hands a finished picture to
// drawPicture); when the event returns, the window presents the damaged
// rectangles of the back buffer. Paint coordinates are back-buffer pixels:
// device-independent pixels times backBufferScale().
#include "gp/Rect.h"
#include "gp/region/Region.h"

namespace Lumo::UIA {

class Picture;

class DeviceContext {
public:
    virtual ~DeviceContext() = default;
    // Copies the picture 1:1 into the target over the paint rectangle, or
    // over the whole picture when the paint rectangle has a zero right or
    // bottom edge. Pixels are copied as they are (alpha included).
    virtual void drawPicture(const Picture& picture) = 0;
    virtual float deviceScale() const = 0;
    virtual float backBufferScale() const = 0;
    // What the owner draws into; null outside a paint.
    virtual Picture* target() = 0;
    // The damaged area, and its bounding rectangle.
    virtual const GP::Region& paintRegion() const = 0;
    virtual GP::Rect paintRect() const = 0;

protected:
    // The copy of drawPicture: rect, cut to both pictures, from source to
    // the same place in target.
    static void copyPixels(Picture& target, const Picture& source, GP::Rect rect);
};

} // namespace Lumo::UIA
