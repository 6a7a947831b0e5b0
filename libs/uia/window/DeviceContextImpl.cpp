/*
 * Holds borrowed pointers to the back buffer and the paint info between beginPaint and endPaint;
 * outside that span, every paint query answers empty and drawPicture does nothing.
 */
#include "uia/window/DeviceContextImpl.h"

namespace Lumo::UIA {

void DeviceContextImpl::drawPicture(const Picture& picture) {
    if (m_paint && m_target)
        copyPixels(*m_target, picture, m_paint->rect);
}

const GP::Region& DeviceContextImpl::paintRegion() const {
    // A reference must outlive the call, so when no paint is running an empty static region is
    // returned.
    static const GP::Region kNothing;
    return m_paint ? m_paint->region : kNothing;
}

void DeviceContextImpl::setScales(float backBufferScale, float deviceScale) {
    m_backBufferScale = backBufferScale;
    m_deviceScale = deviceScale;
}

void DeviceContextImpl::beginPaint(Picture& target, const tPaintInfo& paint) {
    m_target = &target;
    m_paint = &paint;
}

void DeviceContextImpl::endPaint() {
    // Clearing both pointers is what makes target(), paintRect() and drawPicture inert once the
    // paint is over.
    m_target = nullptr;
    m_paint = nullptr;
}

} // namespace Lumo::UIA
