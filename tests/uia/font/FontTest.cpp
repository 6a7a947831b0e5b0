/*
 * Checks Font's text measuring and drawing, mostly with the built-in regular sans at small pixel
 * sizes. Drawings are judged in two ways: pixel by pixel against a picture built from simpler
 * calls, or by the ink bounds on a plain background. The tests cover stacking lines with extra
 * spacing, vertical and horizontal alignment, clipping, where UTF-8 reading stops, the
 * byte-fitting modes, the question-mark fallback, fonts without a face, scaling and underline.
 */
#include "uia/font/Font.h"

#include "support/PictureTestSupport.h"

#include <gtest/gtest.h>
#include <limits>

using namespace Lumo::UIA;
using Lumo::UIA::Testing::BytesStream;
using Lumo::UIA::Testing::makePattern;
using Lumo::UIA::Testing::makePicture;
using Lumo::UIA::Testing::samePixels;

namespace {

// Opaque colours packed as 32-bit pixels with alpha in the top byte.
constexpr std::uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;
// Only its width matters: at 12 pixels it is wider than the rectangles used below.
const std::string kLongLine = "An error occurred while updating your Veltro Q4 (error -2).";

// The built-in regular sans (resource number 1) at a pixel size.
FontDescription regular(std::int32_t size, std::uint32_t style = 0) {
    return {"", 1, size, style};
}

// The smallest rectangle holding every pixel that differs from the background.
Picture::tRect inkBounds(const Picture& picture, std::uint32_t background) {
    // Starts inverted, with left and top at the far edges and right and bottom at 0, so the first
    // inked pixel sets every side. A picture with no ink keeps right at 0, which the tests read as
    // nothing drawn.
    Picture::tRect ink{picture.width(), picture.height(), 0, 0};
    for (std::int32_t y = 0; y < picture.height(); ++y)
        for (std::int32_t x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != background)
                ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                       std::max(ink.bottom, y + 1)};
    return ink;
}

} // namespace

TEST(FontTest, LinesStackFromTheAlignedFirstBaseline) {
    Font font(regular(11));
    // The arithmetic in the cases below depends on this line height of 15.
    ASSERT_EQ(font.lineHeight(), 15);
    const std::int32_t ascent = font.ascent();
    // The top bearing of A. Ink starts this many rows above the baseline, so the ink top pins
    // where the first baseline went.
    const std::int32_t capTop = font.renderCache()->glyph(U'A')->top;
    const Picture::tRect rect{10, 7, 110, 107};
    // Two lines with spacing 2: H = 2 × 15 + 2 = 32.
    const struct {
        std::uint32_t flags;
        std::int32_t firstBaseline;
    } cases[] = {
        {0, 7 + 34 + ascent}, // (100 - 32) / 2 = 34
        {Font::kAlignTop, 7 + ascent},
        {Font::kAlignBottom, 107 - 32 + ascent},
    };
    for (const auto& c : cases) {
        auto drawn = makePicture(130, 120, kBlack);
        font.drawText(*drawn, rect, "A\nBC", kWhite, c.flags, 2);
        EXPECT_EQ(inkBounds(*drawn, kBlack).top, c.firstBaseline - capTop) << c.flags;
        // Each line on its own, top-aligned at its baseline, 15 + 2 apart.
        auto expected = makePicture(130, 120, kBlack);
        // Each line is redrawn alone at its expected top. The second line goes 15 + 2 = 17 lower,
        // so any drift in the stacking shows up as a pixel difference.
        const std::int32_t lineTop = c.firstBaseline - ascent;
        font.drawText(*expected, {10, lineTop, 110, 107}, "A", kWhite, Font::kAlignTop, 0);
        font.drawText(*expected, {10, lineTop + 17, 110, 107}, "BC", kWhite, Font::kAlignTop, 0);
        EXPECT_TRUE(samePixels(*drawn, *expected, "flags" + std::to_string(c.flags)));
    }
}

TEST(FontTest, LinesAboveTheRectangleAreSkippedWithoutLosingTheirPlace) {
    Font font(regular(12));
    const Picture::tRect rect{0, 10, 120, 30};
    auto drawn = makePicture(120, 40, kBlack);
    // The block is 4 × 16 + 3 × 3 = 73 high, so bottom alignment puts line A at 30 − 73 = −43 and
    // D at −43 + 3 × 19 = 14. D then ends at 30, exactly where D alone lands, so the skipped lines
    // still advanced the pen.
    font.drawText(*drawn, rect, "A\nB\nC\nD", kWhite, Font::kAlignBottom, 3);
    auto expected = makePicture(120, 40, kBlack);
    font.drawText(*expected, rect, "D", kWhite, Font::kAlignBottom, 0);
    EXPECT_TRUE(samePixels(*drawn, *expected));
}

TEST(FontTest, LineWiderThanTheRectangleStartsAtTheLeftEdgeAndIsCut) {
    Font font(regular(12));
    const Picture::tRect rect{20, 10, 80, 40};
    ASSERT_GT(font.lineWidth(kLongLine), rect.width());
    // Two identical patterned backgrounds, so any pixel the text changes shows against the
    // untouched copy.
    const auto original = makePattern(100, 50, 7, true);
    auto leftAligned = makePattern(100, 50, 7, true);
    font.drawText(*leftAligned, rect, kLongLine, kWhite, Font::kAlignLeft, 0);
    // When the line overflows the rectangle, both centred and right-aligned drawing fall back to
    // the left-aligned result.
    for (std::uint32_t flags : {0u, Font::kAlignRight}) {
        auto drawn = makePattern(100, 50, 7, true);
        font.drawText(*drawn, rect, kLongLine, kWhite, flags, 0);
        EXPECT_TRUE(samePixels(*drawn, *leftAligned, "flags" + std::to_string(flags)));
    }
    // Nothing outside the rectangle changed; the first glyph sits at its left edge.
    for (std::int32_t y = 0; y < 50; ++y)
        for (std::int32_t x = 0; x < 100; ++x)
            if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) {
                ASSERT_EQ(leftAligned->pixel(x, y), original->pixel(x, y)) << x << "," << y;
            }
    std::int32_t firstInked = rect.right;
    for (std::int32_t y = rect.top; y < rect.bottom; ++y)
        for (std::int32_t x = rect.left; x < rect.right; ++x)
            if (leftAligned->pixel(x, y) != original->pixel(x, y))
                firstInked = std::min(firstInked, x);
    // The first glyph's ink may start one pixel in from the left edge, and the check allows for
    // that.
    EXPECT_LE(firstInked, rect.left + 1);
}

TEST(FontTest, ShortLinesAreCentredOrRightAligned) {
    Font font(regular(12));
    const std::int32_t w = 2 * font.advance(U'W');
    ASSERT_EQ(font.lineWidth("WW"), w);
    // The 11 spare pixels are split with half rounded up.
    EXPECT_EQ(font.alignmentOffset("WW", w + 11, 0), 6); // (11 + 1) / 2
    EXPECT_EQ(font.alignmentOffset("WW", w + 11, Font::kAlignRight), 11);
    // Left and right together behave as left.
    EXPECT_EQ(font.alignmentOffset("WW", w + 11, Font::kAlignLeft | Font::kAlignRight), 0);
    // Only the first line is measured, so the eight-W line is ignored.
    EXPECT_EQ(font.alignmentOffset("WW\nWWWWWWWW", w + 11, Font::kAlignRight), 11);
    EXPECT_EQ(font.alignmentOffset("WW", w, Font::kAlignRight), 0);
    // Negative slack clamps to 0 rather than shifting the text left.
    EXPECT_EQ(font.alignmentOffset("WW", w - 5, 0), 0);

    const Picture::tRect rect{10, 0, 10 + w + 11, 30};
    auto left = makePicture(60, 30, kBlack);
    font.drawText(*left, rect, "WW", kWhite, Font::kAlignLeft, 0);
    const std::int32_t leftInk = inkBounds(*left, kBlack).left;
    // drawText moves the ink by the same offsets that alignmentOffset reports.
    for (auto [flags, shift] : {std::pair{0u, 6}, std::pair{Font::kAlignRight, 11}}) {
        auto drawn = makePicture(60, 30, kBlack);
        font.drawText(*drawn, rect, "WW", kWhite, flags, 0);
        EXPECT_EQ(inkBounds(*drawn, kBlack).left, leftInk + shift) << flags;
    }
}

TEST(FontTest, MeasuresLinesAndTexts) {
    Font font(regular(12));
    const std::int32_t w = font.advance(U'W'), h = font.advance(U'H');
    ASSERT_GT(w, 0);
    EXPECT_EQ(font.lineWidth("HWWH"), 2 * w + 2 * h);
    // lineWidth stops at the first newline.
    EXPECT_EQ(font.lineWidth("W\nWWW"), w);
    EXPECT_EQ(font.textWidth("W\nWWW\nWW"), 3 * w);
    // textWidth takes the widest line. Empty and trailing lines count as zero width.
    EXPECT_EQ(font.textWidth("WWW\n\nW\n"), 3 * w);
    EXPECT_EQ(font.textWidth(""), 0);
    // Reading stops at a NUL or a malformed sequence.
    EXPECT_EQ(font.lineWidth(std::string("W\0W", 3)), w);
    // 0xFF is never valid UTF-8, so measuring stops after the first W.
    EXPECT_EQ(font.lineWidth("W\xFFW"), w);
    // 0xC3 followed by a newline is a malformed sequence. Reading ends there, so the second line
    // is never reached.
    EXPECT_EQ(font.textWidth("WW\xC3\nWWW"), 2 * w);
}

TEST(FontTest, CountsTheBytesThatFit) {
    Font font(regular(12));
    const std::int32_t a = font.advance(U'W'), e = font.advance(U'\u00E9');
    // Keeps 2a + 1 and 3a − 1 on opposite sides of the third W's middle.
    ASSERT_GT(a, 2);
    const struct {
        std::string text;
        std::int32_t width;
        // Byte counts for each mode. Inside counts only glyphs that end within the width. Overhang
        // also counts the glyph that crosses the width. Nearest counts that glyph when the width
        // reaches most of the way across it (3a − 1) and drops it when the width only just enters
        // it (2a + 1).
        std::size_t nearest, inside, overhang; // modes 0, 1, 2
    } cases[] = {
        {"WWWW", 2 * a + 1, 2, 2, 3}, // the third W ends far past the width
        {"WWWW", 3 * a - 1, 3, 2, 3}, // the third W ends just past it
        {"WWWW", 4 * a, 4, 4, 4},     // everything fits exactly
        {"WWWW", 0, 0, 0, 1},
        {"WW\nWW", 100 * a, 2, 2, 2}, // the first line only
        {"\xC3\xA9\xC3\xA9", e + 1, 2, 2, 4},
        {"\xC3\xA9\xC3\xA9", 2 * e - 1, 4, 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
        EXPECT_EQ(font.fittingBytes(c.text, c.width, Font::eFitNearest), c.nearest);
        EXPECT_EQ(font.fittingBytes(c.text, c.width, Font::eFitInside), c.inside);
        EXPECT_EQ(font.fittingBytes(c.text, c.width, Font::eFitOverhang), c.overhang);
        // Mode 7 is not one of the named modes, and it behaves like eFitInside.
        EXPECT_EQ(font.fittingBytes(c.text, c.width, 7), c.inside);
    }
}

TEST(FontTest, CodePointMissingFromTheFontIsDrawnAsQuestionMark) {
    Font font(regular(12));
    EXPECT_EQ(font.advance(U'\u4E00'), font.advance(U'?'));
    const Picture::tRect rect{0, 0, 40, 20};
    auto missing = makePicture(40, 20, kBlack), question = makePicture(40, 20, kBlack);
    // These three bytes are the UTF-8 encoding of U+4E00, which the font has no glyph for.
    font.drawText(*missing, rect, "\xE4\xB8\x80", kWhite, 0, 0);
    font.drawText(*question, rect, "?", kWhite, 0, 0);
    // Guards against both pictures being equal only because both are blank.
    EXPECT_NE(inkBounds(*question, kBlack).right, 0);
    EXPECT_TRUE(samePixels(*missing, *question));
}

TEST(FontTest, MissingOrUnreadableFontMeasuresNothingAndDrawsNothing) {
    BytesStream junk(std::vector<unsigned char>(5000, 0x42));
    std::vector<std::unique_ptr<Font>> fonts;
    // Four ways to end up without a face: two resource numbers, a name with no stream and no
    // built-in match, and a stream whose bytes are not a font.
    fonts.push_back(std::make_unique<Font>(FontDescription{"", 999, 12}));
    fonts.push_back(std::make_unique<Font>(FontDescription{"", 70000, 12}));
    fonts.push_back(std::make_unique<Font>(FontDescription{"nosuch.ttf", 0, 12}));
    fonts.push_back(std::make_unique<Font>(FontDescription{"junk.ttf", 0, 12}, &junk));
    for (auto& font : fonts) {
        SCOPED_TRACE(font->name() + "#" + std::to_string(font->resourceNumber()));
        EXPECT_FALSE(font->hasFace());
        // Without a face the font falls back to a fixed line height of 10, and every width is 0.
        EXPECT_EQ(font->lineHeight(), 10);
        EXPECT_EQ(font->ascent(), 0);
        EXPECT_EQ(font->advance(U'W'), 0);
        EXPECT_EQ(font->lineWidth("Hello"), 0);
        EXPECT_EQ(font->textWidth("Hello\nworld"), 0);
        // Centring still works from a text width of 0: (10 + 1) / 2 = 5.
        EXPECT_EQ(font->alignmentOffset("Hello", 10, 0), 5);
        auto picture = makePicture(50, 20, kBlack);
        font->drawText(*picture, {0, 0, 50, 20}, "Hello", kWhite, 0, 0);
        EXPECT_EQ(inkBounds(*picture, kBlack).right, 0);
        // Scaling a faceless font does not give it a face.
        font->setScale(2.0f);
        EXPECT_EQ(font->lineHeight(), 10);
    }
}

TEST(FontTest, NamedFontIsFoundAmongTheBuiltinResources) {
    // No stream is passed, so the name is looked up among the built-in resources.
    Font raldo({"raldo.ttf", 0, 12});
    ASSERT_TRUE(raldo.hasFace());
    EXPECT_EQ(raldo.lineHeight(), 16);
    EXPECT_GT(raldo.lineWidth(kLongLine), 0);
}

TEST(FontTest, EachScaleHasItsOwnCacheAndScaleOneKeepsTheFirst) {
    Font font(regular(12));
    const auto first = font.renderCache();
    ASSERT_TRUE(first);
    EXPECT_EQ(font.lineHeight(), 16);
    font.setScale(2.0f);
    ASSERT_TRUE(font.renderCache());
    EXPECT_NE(font.renderCache(), first);
    // Scale 2 on a 12-pixel font requests a 24-pixel cache.
    EXPECT_EQ(font.renderCache()->request().pixelSize, 24);
    EXPECT_EQ(font.lineHeight(), 32); // 24 × 2701 / 2048 = 31.65
    font.setScale(1.25f);
    // 12 × 1.25 = 15.
    EXPECT_EQ(font.renderCache()->request().pixelSize, 15);
    font.setScale(1.0f);
    // Returning to scale 1 reuses the cache from construction rather than building a new one.
    EXPECT_EQ(font.renderCache(), first);
    EXPECT_EQ(font.lineHeight(), 16);
    // A scale beyond any usable size leaves the font without a face there only.
    font.setScale(1000.0f);
    EXPECT_FALSE(font.hasFace());
    EXPECT_EQ(font.lineHeight(), 10);
    font.setScale(1.0f);
    // Back at scale 1, the face and the original cache return.
    EXPECT_TRUE(font.hasFace());
    EXPECT_EQ(font.renderCache(), first);
    // Scales that are no number are ignored.
    font.setScale(std::numeric_limits<float>::quiet_NaN());
    font.setScale(std::numeric_limits<float>::infinity());
    // NaN and infinity leave both the scale and the cache as they were.
    EXPECT_EQ(font.scale(), 1.0f);
    EXPECT_EQ(font.renderCache(), first);
}

TEST(FontTest, UnderlineRunsUnderEachGlyphAtItsAdvance) {
    Font font(regular(12, FontDescription::kUnderline));
    const std::int32_t space = font.advance(U' ');
    ASSERT_GT(space, 0);
    auto picture = makePicture(40, 30, kBlack);
    // Spaces have no ink of their own, so the only pixels drawn are the underline. The red colour
    // tells it apart from the background.
    font.drawText(*picture, {3, 2, 40, 30}, "  ", 0xFFFF0000, Font::kAlignLeft | Font::kAlignTop,
                  0);
    // Baseline 2 + 13; underline at baseline + 1, thickness 1.
    for (std::int32_t y = 0; y < 30; ++y)
        for (std::int32_t x = 0; x < 40; ++x) {
            // Row 16 is baseline 15 + 1. The line spans both space advances from the rectangle's
            // left edge at 3.
            const bool underline = y == 16 && x >= 3 && x < 3 + 2 * space;
            ASSERT_EQ(picture->pixel(x, y), underline ? 0xFFFF0000u : kBlack) << x << "," << y;
        }
}

TEST(FontTest, DrawingKeepsWithinAnEarlierClipAndRestoresIt) {
    Font font(regular(12));
    auto picture = makePattern(120, 30, 3, true);
    const auto original = makePattern(120, 30, 3, true);
    // A clip narrower than the text rectangle is already set before drawing.
    picture->setClipRect({0, 0, 50, 30});
    font.drawText(*picture, {0, 0, 120, 30}, kLongLine, kWhite, Font::kAlignLeft, 0);
    EXPECT_TRUE(picture->isClipping());
    // After drawing, the clip is still on and its rectangle is unchanged.
    EXPECT_EQ(picture->clipRect(), (Picture::tRect{0, 0, 50, 30}));
    for (std::int32_t y = 0; y < 30; ++y)
        for (std::int32_t x = 50; x < 120; ++x)
            ASSERT_EQ(picture->pixel(x, y), original->pixel(x, y)) << x << "," << y;
    // With clipping switched off, drawing must not turn it on or replace the stored rectangle.
    picture->setClipping(false);
    font.drawText(*picture, {0, 0, 120, 30}, kLongLine, kWhite, 0, 0);
    EXPECT_FALSE(picture->isClipping());
    EXPECT_EQ(picture->clipRect(), (Picture::tRect{0, 0, 50, 30}));
}

TEST(FontTest, DrawsInDrawingCoordinatesAndIgnoresEmptyInput) {
    Font font(regular(12));
    auto shifted = makePicture(100, 40, kBlack), plain = makePicture(100, 40, kBlack);
    // An origin of (30, 10) shifts drawing coordinates, so the rectangle (0, 0, 60, 25) lands on
    // picture pixels (30, 10, 90, 35).
    shifted->setOrigin({30, 10});
    font.drawText(*shifted, {0, 0, 60, 25}, "Hg\nx", kWhite, 0, 1);
    font.drawText(*plain, {30, 10, 90, 35}, "Hg\nx", kWhite, 0, 1);
    EXPECT_TRUE(samePixels(*shifted, *plain));

    auto untouched = makePicture(100, 40, kBlack);
    font.drawText(*untouched, {0, 0, 100, 40}, "", kWhite, 0, 0);
    // A zero-width rectangle and one lying wholly outside the picture must both draw nothing.
    font.drawText(*untouched, {10, 10, 10, 40}, "Hg", kWhite, 0, 0);
    font.drawText(*untouched, {200, 200, 300, 300}, "Hg", kWhite, 0, 0);
    EXPECT_EQ(inkBounds(*untouched, kBlack).right, 0);
}
