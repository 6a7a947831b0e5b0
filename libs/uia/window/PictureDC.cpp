/*
 * Paints into a picture held by reference; its region is the area that drawPicture copies to.
 */
#include "uia/window/PictureDC.h"

#include "uia/picture/Picture.h"

namespace Lumo::UIA {

PictureDC::PictureDC(Picture& target) : m_target(target) {
    // The empty rect makes the whole target the paint area from the start.
    setPaintRect({});
}

void PictureDC::drawPicture(const Picture& picture) {
    copyPixels(m_target, picture, m_region.bounds());
}

void PictureDC::setPaintRect(const GP::Rect& rect) {
    m_region.setRect(rect.isEmpty() ? GP::Rect{0, 0, m_target.width(), m_target.height()} : rect);
}

} // namespace Lumo::UIA
