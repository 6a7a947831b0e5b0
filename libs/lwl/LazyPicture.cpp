#include "lwl/LazyPicture.h"

#include "uia/picture/PictureScaler.h"

#include <cmath>

namespace Lumo::Lwl {

std::shared_ptr<UIA::Picture> LazyPicture::get(float scale) {
    // The scale keys an ordered map: a value that is no number cannot.
    if (!std::isfinite(scale) || !(scale > 0))
        return nullptr;
    if (auto it = m_pictures.find(scale); it != m_pictures.end())
        return it->second;
    if (m_loader) {
        if (auto picture = m_loader(scale))
            return m_pictures[scale] = std::move(picture);
        // The loader has just said no for scale 1; asking again would only
        // repeat its message.
        if (scale == 1.0f)
            return nullptr;
    }
    std::shared_ptr<UIA::Picture> one = scaleOne();
    if (!one || scale == 1.0f)
        return one;
    std::shared_ptr<UIA::Picture> scaled = UIA::PictureScaler::scale(*one, scale, false);
    if (scaled)
        m_pictures[scale] = scaled;
    return scaled;
}

std::shared_ptr<UIA::Picture> LazyPicture::scaleOne() {
    if (auto it = m_pictures.find(1.0f); it != m_pictures.end())
        return it->second;
    if (!m_loader)
        return nullptr;
    std::shared_ptr<UIA::Picture> picture = m_loader(1.0f);
    if (picture)
        m_pictures[1.0f] = picture;
    return picture;
}

void LazyPicture::set(float scale, std::shared_ptr<UIA::Picture> picture) {
    if (std::isfinite(scale) && scale > 0 && picture)
        m_pictures[scale] = std::move(picture);
}

} // namespace Lumo::Lwl
