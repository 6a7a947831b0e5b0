#pragma once
// A window's device context: bound to the window's back buffer, it carries
// the paint information (damaged region and its bounds) only while a paint
// event is being delivered.
#include "uia/window/DeviceContext.h"

namespace Lumo::UIA {

class DeviceContextImpl : public DeviceContext {
public:
    struct tPaintInfo {
        GP::Region region;
        GP::Rect rect;
    };

    void drawPicture(const Picture& picture) override;
    float deviceScale() const override { return m_deviceScale; }
    float backBufferScale() const override { return m_backBufferScale; }
    Picture* target() override { return m_paint ? m_target : nullptr; }
    const GP::Region& paintRegion() const override;
    GP::Rect paintRect() const override { return m_paint ? m_paint->rect : GP::Rect{}; }

    void setScales(float backBufferScale, float deviceScale);
    // Starts a paint into target with the damaged area (borrowed until endPaint).
    void beginPaint(Picture& target, const tPaintInfo& paint);
    void endPaint();
    bool isPainting() const { return m_paint != nullptr; }

private:
    Picture* m_target = nullptr;
    const tPaintInfo* m_paint = nullptr;
    float m_backBufferScale = 1.0f;
    float m_deviceScale = 1.0f;
};

} // namespace Lumo::UIA
