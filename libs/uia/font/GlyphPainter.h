#pragma once
// Blends glyph coverage in one colour into a picture. With coverage m and
// colour alpha Ca the weight is g = m × Ca ÷ 255 (integer division); a pixel
// with weight 0 is left alone, otherwise each colour channel becomes
// (C × g + D × (256 − g)) >> 8 and alpha becomes min(255, g + Da). Made once
// per text and colour; honours the picture's clip rectangle and origin.
#include "uia/font/FTRenderCache.h"
#include "uia/picture/Picture.h"

#include <array>
#include <cstdint>

namespace Lumo::UIA {

class GlyphPainter {
public:
    GlyphPainter(Picture& target, std::uint32_t colour);

    // The glyph with its pen at (x, baseline y), in drawing coordinates.
    void draw(std::int32_t x, std::int32_t y,
              const DETAIL::FTRenderCache::tGlyphEntry& glyph) const;

    // One pixel D blended with colour C at weight g (1 to 255).
    static std::uint32_t blend(std::uint32_t destination, std::uint32_t colour, std::uint32_t g);

private:
    Picture& m_target;
    std::uint32_t m_colour;
    Picture::tRect m_area;
    Picture::tPoint m_origin;
    std::array<std::uint8_t, 256> m_weights;
};

} // namespace Lumo::UIA
