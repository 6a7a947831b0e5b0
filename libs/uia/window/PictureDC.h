#pragma once
// A device context whose target is a picture in memory, for building images
// away from any window (drag images). Scales are 1.0; the paint area is the
// whole target unless one is set.
#include "uia/window/DeviceContext.h"

namespace Lumo::UIA {

class PictureDC : public DeviceContext {
public:
    explicit PictureDC(Picture& target);

    void drawPicture(const Picture& picture) override;
    float deviceScale() const override { return 1.0f; }
    float backBufferScale() const override { return 1.0f; }
    Picture* target() override { return &m_target; }
    const GP::Region& paintRegion() const override { return m_region; }
    GP::Rect paintRect() const override { return m_region.bounds(); }

    // Limits drawPicture to rect; an empty rect means the whole picture.
    void setPaintRect(const GP::Rect& rect);

private:
    Picture& m_target;
    GP::Region m_region;
};

} // namespace Lumo::UIA
