/*
 * Blends one glyph's coverage bitmap into a picture in a single colour. The constructor turns each
 * possible coverage byte into a blend weight scaled by the colour's alpha. draw places the glyph
 * relative to the pen position and the picture's origin, clips it to the drawable area and blends
 * each covered pixel through blend.
 */
#include "uia/GlyphPainter.h"

#include <algorithm>

namespace Lumo::UIA {

GlyphPainter::GlyphPainter(Picture& target, std::uint32_t colour)
    : m_target(target), m_colour(colour), m_area(target.drawableArea()),
      m_origin(target.origin()) {
    // With alpha 128, coverage 255 gives weight 128 and coverage 100 gives 50; an alpha of 0 makes
    // every weight 0, so nothing is drawn.
    const std::uint32_t alpha = colour >> 24;
    for (std::uint32_t m = 0; m < 256; ++m)
        m_weights[m] = std::uint8_t(m * alpha / 255);
}

std::uint32_t GlyphPainter::blend(std::uint32_t d, std::uint32_t c, std::uint32_t g) {
    // Blue and red share one multiply: each lane's sum stays below 2^16.
    const std::uint32_t rest = 256 - g;
    const std::uint32_t redBlue = (((c & 0x00FF00FFu) * g + (d & 0x00FF00FFu) * rest) >> 8) & 0x00FF00FFu;
    const std::uint32_t green = (((c & 0x0000FF00u) * g + (d & 0x0000FF00u) * rest) >> 8) & 0x0000FF00u;
    // The result's alpha adds the weight to the destination alpha and saturates at 255.
    const std::uint32_t alpha = std::min<std::uint32_t>(255, g + (d >> 24));
    return (alpha << 24) | redBlue | green;
}

void GlyphPainter::draw(std::int32_t x, std::int32_t y,
                        const DETAIL::FTRenderCache::tGlyphEntry& glyph) const {
    const std::int32_t left = x + m_origin.x + glyph.left;
    // glyph.top is subtracted, so it counts upward from the pen's y.
    const std::int32_t top = y + m_origin.y - glyph.top;
    const Picture::tRect cut =
        Picture::tRect{left, top, left + glyph.width, top + glyph.rows}.intersection(m_area);
    if (cut.isEmpty())
        return;
    for (std::int32_t ty = cut.top; ty < cut.bottom; ++ty) {
        // Skips ty - top whole rows of pitch bytes and the columns clipped off on the left.
        const std::uint8_t* coverage = glyph.coverage.data() +
                                       std::size_t(ty - top) * std::size_t(glyph.pitch) +
                                       std::size_t(cut.left - left);
        std::uint32_t* pixels = m_target.row(ty) + cut.left;
        const std::int32_t count = cut.width();
        for (std::int32_t i = 0; i < count; ++i) {
            const std::uint32_t g = m_weights[coverage[i]];
            // Zero weight leaves the pixel, alpha included, exactly as it was.
            if (g != 0)
                pixels[i] = blend(pixels[i], m_colour, g);
        }
    }
}

} // namespace Lumo::UIA
