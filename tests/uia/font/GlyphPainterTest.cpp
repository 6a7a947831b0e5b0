/*
 * Checks GlyphPainter, which blends a glyph's 8-bit coverage bitmap into a picture in a single
 * colour. Glyph entries are built by hand, so each test knows every coverage value. The tests pin
 * the per-pixel blend formula, placement from the pen and bearings, the picture's origin and clip,
 * and cutting at the picture's edges. The blend weights the colour by g = coverage × colour alpha
 * ÷ 255 and leaves a pixel alone when g is 0.
 */
#include "uia/font/GlyphPainter.h"

#include "support/PictureTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace Lumo::UIA;
using Lumo::UIA::DETAIL::FTRenderCache;
using Lumo::UIA::Testing::makePicture;

namespace {

// Rows are packed with pitch equal to width, so coverage holds width × rows bytes in row order.
// left is the horizontal bearing from the pen, and top is how many rows the bitmap's first row
// sits above the baseline.
FTRenderCache::tGlyphEntry glyphOf(std::int32_t width, std::int32_t rows, std::int32_t left,
                                   std::int32_t top, std::vector<std::uint8_t> coverage) {
    FTRenderCache::tGlyphEntry glyph;
    glyph.width = width;
    glyph.rows = rows;
    glyph.pitch = width;
    glyph.left = left;
    glyph.top = top;
    glyph.coverage = std::move(coverage);
    return glyph;
}

} // namespace

TEST(GlyphPainterTest, BlendsOnePixelExactly) {
    const struct {
        std::uint8_t coverage;
        std::uint32_t colour, destination, expected;
    } cases[] = {
        // g = 255: (C × 255 + D) >> 8, so white over black is 254.
        {255, 0xFFFFFFFF, 0xFF000000, 0xFFFEFEFE},
        // g = 1 × 200 ÷ 255 = 0: the pixel is left alone.
        {1, 0xC8FFFFFF, 0x12345678, 0x12345678},
        // g = 128: red over opaque blue meets half way; alpha saturates.
        {128, 0xFFFF0000, 0xFF0000FF, 0xFF7F007F},
        // g = 255 × 128 ÷ 255 = 128 over a transparent pixel: alpha becomes g.
        {255, 0x80FFFFFF, 0x00000000, 0x807F7F7F},
        // g = 200 × 100 ÷ 255 = 78: channels (C × 78 + D × 178) >> 8.
        {200, 0x6410C0F0, 0x40204060, 0x8E1B678B},
    };
    for (const auto& c : cases) {
        auto target = makePicture(1, 1, c.destination);
        // A pen at (0, 1) with a top bearing of 1 puts the single pixel on row 0.
        GlyphPainter(*target, c.colour).draw(0, 1, glyphOf(1, 1, 0, 1, {c.coverage}));
        EXPECT_EQ(target->pixel(0, 0), c.expected)
            << std::hex << "coverage " << int(c.coverage) << " colour " << c.colour;
    }
}

TEST(GlyphPainterTest, PlacesBitmapAtPenPlusBearingAndHonoursOriginAndClip) {
    // 3 × 2 glyph, one pixel right of the pen, top row two rows above the baseline.
    const auto glyph = glyphOf(3, 2, 1, 2, {255, 255, 255, 255, 255, 255});
    auto target = makePicture(12, 12, 0xFF000000);
    target->setOrigin({2, 1});
    target->setClipRect({0, 0, 9, 12}); // cuts the glyph's last column
    GlyphPainter(*target, 0xFFFFFFFF).draw(5, 5, glyph);
    // Top-left lands at (5 + 1 + 2, 5 - 2 + 1) = (8, 4).
    for (std::int32_t y = 0; y < 12; ++y)
        for (std::int32_t x = 0; x < 12; ++x) {
            // The glyph covers columns 8 to 10, and only column 8 survives a clip ending at 9. So
            // the clip is in picture pixels and is not shifted by the origin. Full coverage of
            // white over black gives 0xFE, as in the blend test.
            const bool inked = x == 8 && (y == 4 || y == 5);
            EXPECT_EQ(target->pixel(x, y), inked ? 0xFFFEFEFEu : 0xFF000000u) << x << "," << y;
        }
}

TEST(GlyphPainterTest, GlyphPartlyOutsideThePictureDrawsOnlyTheInsidePart) {
    const auto glyph = glyphOf(4, 4, 0, 0, std::vector<std::uint8_t>(16, 255));
    auto target = makePicture(3, 3, 0xFF000000);
    GlyphPainter painter(*target, 0xFFFFFFFF);
    painter.draw(-2, -2, glyph); // covers (0..1, 0..1)
    painter.draw(2, 2, glyph);   // covers (2, 2)
    // A glyph far outside the picture must draw nothing and touch no memory.
    painter.draw(100, -100, glyph);
    EXPECT_EQ(target->pixel(1, 1), 0xFFFEFEFEu);
    EXPECT_EQ(target->pixel(2, 2), 0xFFFEFEFEu);
    // Pixels next to the two drawn corners stay black, so each partial glyph was cut exactly at
    // the picture's edge.
    EXPECT_EQ(target->pixel(2, 0), 0xFF000000u);
    EXPECT_EQ(target->pixel(0, 2), 0xFF000000u);
}

TEST(GlyphPainterTest, EveryPixelOfAWideGlyphFollowsTheFormula) {
    // 13 columns: whole groups of four and a remainder, on rows that start
    // at odd places; coverage includes 0, 1 and 255.
    std::mt19937 random(5);
    std::vector<std::uint8_t> coverage(13 * 6);
    for (auto& m : coverage)
        m = std::uint8_t(random() % 4 == 0 ? 0 : random() % 4 == 0 ? 255 : random() % 256);
    // With a colour alpha below 255, coverage 1 makes g truncate to 0, which exercises the
    // leave-alone path.
    coverage[0] = 1;
    const auto glyph = glyphOf(13, 6, 0, 0, coverage);
    // Reference blend for one channel: colour weighted by g, destination by 256 − g, then shifted
    // right by 8.
    const auto channel = [](std::uint32_t c, std::uint32_t d, std::uint32_t g, int shift) {
        return ((((c >> shift) & 0xFF) * g + ((d >> shift) & 0xFF) * (256 - g)) >> 8) << shift;
    };
    // Alpha values of 0x00 and 0x01 drive g to 0 for most coverage values. The others give a range
    // of partial weights.
    for (std::uint32_t colour : {0xFF204080u, 0x01FFFFFFu, 0x80C0FF10u, 0x00FFFFFFu, 0xE6102331u}) {
        // The target and the reference are built the same way, so before holds each pixel as it
        // was before drawing.
        auto target = Testing::makePattern(20, 8, colour, false);
        const auto before = Testing::makePattern(20, 8, colour, false);
        GlyphPainter(*target, colour).draw(3, 1, glyph);
        for (std::int32_t y = 0; y < 8; ++y)
            for (std::int32_t x = 0; x < 20; ++x) {
                const std::uint32_t d = before->pixel(x, y);
                const bool inside = x >= 3 && x < 16 && y >= 1 && y < 7;
                const std::uint32_t m = inside ? coverage[std::size_t(y - 1) * 13 + (x - 3)] : 0;
                // Integer division truncates, matching g as described in the blend test.
                const std::uint32_t g = m * (colour >> 24) / 255;
                std::uint32_t expected = d;
                if (g != 0)
                    expected = channel(colour, d, g, 0) | channel(colour, d, g, 8) |
                               channel(colour, d, g, 16) | (std::min(255u, g + (d >> 24)) << 24);
                ASSERT_EQ(target->pixel(x, y), expected)
                    << std::hex << "colour " << colour << " at " << std::dec << x << "," << y;
            }
    }
}
