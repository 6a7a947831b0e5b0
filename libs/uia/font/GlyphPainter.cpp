#include "uia/font/GlyphPainter.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Lumo::UIA {
namespace {

#if defined(__SSE2__)
// Four pixels at once, with the same integer arithmetic as blend(): a
// weight of 0 gives (D × 256) >> 8 = D and alpha min(255, Da), so pixels
// without coverage come out unchanged without a branch. Every 16-bit lane
// stays below 2^16: m × Ca ≤ 65025, C × g + D × (256 − g) ≤ 65280.
class FourPixelBlender {
public:
    explicit FourPixelBlender(std::uint32_t colour)
        : m_colour(_mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), _mm_setzero_si128())),
          m_alpha(_mm_set1_epi16(std::int16_t(colour >> 24))) {}

    // Pixels whose four coverages are all 0 are not even read.
    void blend(std::uint32_t* pixels, const std::uint8_t* coverage) const {
        std::uint32_t four;
        std::memcpy(&four, coverage, 4);
        if (four == 0)
            return;
        const __m128i zero = _mm_setzero_si128();
        // g = m × Ca ÷ 255, exact for m × Ca < 2^16: (x + 1 + (x >> 8)) >> 8.
        const __m128i x =
            _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(four)), zero), m_alpha);
        const __m128i g = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
        const __m128i gPairs = _mm_unpacklo_epi16(g, g);
        const __m128i gLow = _mm_unpacklo_epi32(gPairs, gPairs);  // pixels 0, 1
        const __m128i gHigh = _mm_unpackhi_epi32(gPairs, gPairs); // pixels 2, 3
        __m128i d;
        std::memcpy(&d, pixels, 16);
        const __m128i low = mix(_mm_unpacklo_epi8(d, zero), gLow);
        const __m128i high = mix(_mm_unpackhi_epi8(d, zero), gHigh);
        const __m128i channels =
            _mm_and_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(0x00FFFFFF));
        // Alpha saturates at 255: an unsigned saturating byte add.
        const __m128i gAlpha = _mm_slli_epi32(_mm_unpacklo_epi16(g, zero), 24);
        const __m128i alpha =
            _mm_adds_epu8(_mm_and_si128(d, _mm_set1_epi32(int(0xFF000000u))), gAlpha);
        const __m128i result = _mm_or_si128(channels, alpha);
        std::memcpy(pixels, &result, 16);
    }

private:
    __m128i mix(__m128i d, __m128i g) const {
        const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(256), g);
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(m_colour, g), _mm_mullo_epi16(d, rest)),
                              8);
    }

    __m128i m_colour; // b g r a b g r a as 16-bit lanes
    __m128i m_alpha;
};
#endif

} // namespace

GlyphPainter::GlyphPainter(Picture& target, std::uint32_t colour)
    : m_target(target), m_colour(colour), m_area(target.drawableArea()), m_origin(target.origin()) {
    const std::uint32_t alpha = colour >> 24;
    for (std::uint32_t m = 0; m < 256; ++m)
        m_weights[m] = std::uint8_t(m * alpha / 255);
}

std::uint32_t GlyphPainter::blend(std::uint32_t d, std::uint32_t c, std::uint32_t g) {
    // Blue and red share one multiply: each lane's sum stays below 2^16.
    const std::uint32_t rest = 256 - g;
    const std::uint32_t redBlue =
        (((c & 0x00FF00FFu) * g + (d & 0x00FF00FFu) * rest) >> 8) & 0x00FF00FFu;
    const std::uint32_t green =
        (((c & 0x0000FF00u) * g + (d & 0x0000FF00u) * rest) >> 8) & 0x0000FF00u;
    const std::uint32_t alpha = std::min<std::uint32_t>(255, g + (d >> 24));
    return (alpha << 24) | redBlue | green;
}

void GlyphPainter::draw(std::int32_t x, std::int32_t y,
                        const DETAIL::FTRenderCache::tGlyphEntry& glyph) const {
    const std::int32_t left = x + m_origin.x + glyph.left;
    const std::int32_t top = y + m_origin.y - glyph.top;
    const Picture::tRect cut =
        Picture::tRect{left, top, left + glyph.width, top + glyph.rows}.intersection(m_area);
    if (cut.isEmpty())
        return;
#if defined(__SSE2__)
    const FourPixelBlender four(m_colour);
#endif
    for (std::int32_t ty = cut.top; ty < cut.bottom; ++ty) {
        const std::uint8_t* coverage = glyph.coverage.data() +
                                       std::size_t(ty - top) * std::size_t(glyph.pitch) +
                                       std::size_t(cut.left - left);
        std::uint32_t* pixels = m_target.row(ty) + cut.left;
        const std::int32_t count = cut.width();
        std::int32_t i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= count; i += 4)
            four.blend(pixels + i, coverage + i);
#endif
        for (; i < count; ++i) {
            const std::uint32_t g = m_weights[coverage[i]];
            if (g != 0)
                pixels[i] = blend(pixels[i], m_colour, g);
        }
    }
}

} // namespace Lumo::UIA
