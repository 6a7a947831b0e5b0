/*
 * Tests PictureCombiner<Functor>, which draws a frame of a source Picture into a target.
 * drawPicture places the frame at a point, and drawPictureInRect stretches it over a rectangle by
 * nine-slice margins. Expected pictures come from mapped(), which copies source pixels through a
 * coordinate mapping onto a background, and samePixels() compares the results. The tests cover the
 * copy and compositing paths, clamped frame indices, origin and clip, tiling, parts skipped by the
 * frame's mask, degenerate margins and the dye datum.
 */
#include "uia/picture/PictureCombiner.h"
#include "support/PictureTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Lumo::UIA;
using namespace Lumo::UIA::PictureCombinerFunctors;
using Testing::makePattern;
using Testing::makePicture;
using Testing::samePixels;
using tRect = Picture::tRect;

namespace {

// The expected picture: each target pixel from the source pixel the
// mapping names, or the background where it names none.
std::unique_ptr<Picture> mapped(const Picture& source, std::int32_t width, std::int32_t height,
                                std::uint32_t background,
                                const std::function<bool(int, int, int&, int&)>& map) {
    auto out = makePicture(width, height, background);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int sx, sy;
            // When the mapping returns false the pixel keeps the background, which stands for
            // nothing drawn there.
            if (map(x, y, sx, sy))
                out->setPixel(x, y, source.pixel(sx, sy));
        }
    return out;
}

void setMargins(Picture& p, int margin) {
    // Both margin switches are turned on, then all four margins are set to the same value.
    p.setTopBottomMargins(true);
    p.setLeftRightMargins(true);
    p.setTopMargin(margin);
    p.setBottomMargin(margin);
    p.setLeftMargin(margin);
    p.setRightMargin(margin);
}

// One nine-slice coordinate: margins 1:1 at both ends, the middle tiled.
int nineSlice(int at, int size, int frameSize, int margin) {
    // Pixels inside the start margin map one to one.
    if (at < margin)
        return at;
    // The end margin maps to the frame's last margin pixels. For size 100, frame 12 and margin 5,
    // at = 97 gives 97 − 95 + 7 = 9.
    if (at >= size - margin)
        return at - (size - margin) + (frameSize - margin);
    // The middle repeats the frame's centre, starting from its left or top edge. For frame 12 and
    // margin 5, at = 8 gives 5 + 3 % 2 = 6.
    return margin + (at - margin) % (frameSize - 2 * margin);
}

} // namespace

TEST(PictureCombinerTest, OpaqueSourceIsCopiedAndTranslucentSourceComposited) {
    auto source = makePattern(5, 4, 1);
    // The target's alpha of 0x80 makes compositing give a result different from a plain copy.
    auto target = makePicture(5, 4, 0x80402010);
    source->setHasTransparency(false);
    PictureCombiner<CopySource>(*target).drawPicture({0, 0}, *source, 0);
    EXPECT_TRUE(samePixels(*target, *source)) << "rows of an opaque source are copied as they are";
    source->setHasTransparency(true);
    target->fill(0x80402010);
    PictureCombiner<CopySource>(*target).drawPicture({0, 0}, *source, 0);
    // The translucent path must match the scalar functor pixel for pixel.
    EXPECT_EQ(target->pixel(3, 2), CopySource::pixel(0x80402010, source->pixel(3, 2)));
}

TEST(PictureCombinerTest, FrameIndexBeyondTheStripDrawsTheLastFrame) {
    auto strip = makePattern(3, 36, 2, true);
    // Twelve frames stacked in 36 rows are 3 rows each, so frame 20 clamps to frame 11 at rows 33
    // to 35.
    strip->setFrameCount(12);
    auto target = makePicture(3, 3);
    PictureCombiner<CopySource>(*target).drawPicture({0, 0}, *strip, 20);
    EXPECT_TRUE(samePixels(*target, *mapped(*strip, 3, 3, 0, [](int x, int y, int& sx, int& sy) {
        sx = x, sy = 33 + y;
        return true;
    })));
}

TEST(PictureCombinerTest, ClippingMovesTheSourceByWhatIsCutAway) {
    auto source = makePattern(6, 6, 3, true);
    auto target = makePicture(10, 10);
    target->setOrigin({1, 2});
    target->setClipRect({0, 0, 5, 10});
    source->setOrigin({1, 0});
    const tRect clip = {0, 1, 100, 100}; // in drawing coordinates: from row 3
    PictureCombiner<CopySource>(*target).drawPicture({-2, -1}, *source, 0, &clip);
    // The source lands at (0, 1); the clip rectangle (at (1, 3) in the
    // target) and the target's clip rectangle leave columns 1-4, rows 3-6.
    EXPECT_TRUE(samePixels(*target, *mapped(*source, 10, 10, 0, [](int x, int y, int& sx, int& sy) {
        // Each visible pixel comes from the source pixel at its own place (y − 1). Cutting the
        // top-left away does not shift the source to start at the clip.
        sx = x, sy = y - 1;
        return x >= 1 && x < 5 && y >= 3 && y < 7;
    })));
}

TEST(PictureCombinerTest, NineSliceFrameDrawnAtItsOwnSizeIsPlacedOneToOne) {
    auto strip = makePattern(12, 36, 4);
    strip->setFrameCount(3);
    setMargins(*strip, 4);
    // Part masks are built here, so the combiner has masks available when it draws each frame.
    strip->analyseTransparency();
    for (int frame = 0; frame < 3; ++frame) {
        auto target = makePicture(14, 14, 0xFF000000);
        PictureCombiner<BlendUsingAlpha>(*target).drawPictureInRect({1, 1, 13, 13}, *strip, frame);
        auto expected = makePicture(14, 14, 0xFF000000);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                expected->setPixel(
                    x + 1, y + 1,
                    BlendUsingAlpha::pixel(0xFF000000, strip->pixel(x, frame * 12 + y)));
        EXPECT_TRUE(samePixels(*target, *expected, "frame" + std::to_string(frame)));
    }
}

TEST(PictureCombinerTest, NineSliceTilesEdgesAndCentreFromTheirTopLeft) {
    // Margins 5 of a 12 x 12 frame into 100 x 20: the 2 x 2 centre is tiled
    // 45 x 5 times, the edges along their length.
    auto strip = makePattern(12, 24, 5, true);
    strip->setFrameCount(2);
    setMargins(*strip, 5);
    const auto expected = mapped(*strip, 100, 20, 0, [](int x, int y, int& sx, int& sy) {
        sx = nineSlice(x, 100, 12, 5);
        // Frame 1 starts 12 rows down the stacked strip.
        sy = 12 + nineSlice(y, 20, 12, 5);
        return true;
    });
    auto target = makePicture(100, 20);
    PictureCombiner<CopySource>(*target).drawPictureInRect({0, 0, 100, 20}, *strip, 1);
    EXPECT_TRUE(samePixels(*target, *expected, "whole"));
    // Clipped: what remains is what the unclipped drawing put there.
    auto clipped = makePicture(100, 20);
    const tRect clip = {8, 6, 51, 17};
    PictureCombiner<CopySource>(*clipped).drawPictureInRect({0, 0, 100, 20}, *strip, 1, &clip);
    const auto expectedClipped = mapped(*expected, 100, 20, 0, [&](int x, int y, int& sx, int& sy) {
        sx = x, sy = y;
        // Clip rectangles are left, top, right and bottom, with the right and bottom edges
        // excluded.
        return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
    });
    EXPECT_TRUE(samePixels(*clipped, *expectedClipped, "clipped"));
}

TEST(PictureCombinerTest, NineSliceSkipsPartsEmptyInTheFramesMask) {
    // A frame whose only visible pixels are in its centre: compositing the
    // transparent border onto a translucent target would darken it, so the
    // untouched border shows the parts were skipped.
    auto frame = makePicture(6, 6, 0x00000000);
    frame->setHasTransparency(true);
    setMargins(*frame, 2);
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            frame->setPixel(x, y, 0xFF00FF00);
    frame->analyseTransparency();
    // The nine parts are numbered 0 to 8 row by row. Every bit is set except bit 4, so only the
    // centre part has visible pixels.
    ASSERT_EQ(frame->partMask(0), 511u & ~(1u << 4));
    auto target = makePicture(10, 10, 0x80808080);
    PictureCombiner<CopySource>(*target).drawPictureInRect({0, 0, 10, 10}, *frame, 0);
    EXPECT_EQ(target->pixel(0, 0), 0x80808080u);
    EXPECT_EQ(target->pixel(9, 5), 0x80808080u);
    // The centre is stretched over the middle of the target, so (5,5) takes the opaque green as it
    // is.
    EXPECT_EQ(target->pixel(5, 5), 0xFF00FF00u);
}

TEST(PictureCombinerTest, NineSliceWithoutMarginsOrWithoutCentre) {
    auto plain = makePattern(4, 4, 6, true);
    auto target = makePicture(10, 10);
    PictureCombiner<CopySource>(*target).drawPictureInRect({3, 3, 10, 10}, *plain, 0);
    // With no margins the 4 × 4 frame is drawn unscaled at the rectangle's top-left. Pixel (7,7)
    // lies past the frame and is left as it was.
    EXPECT_EQ(target->pixel(3, 3), plain->pixel(0, 0)) << "unscaled at the top-left corner";
    EXPECT_EQ(target->pixel(7, 7), 0u);
    setMargins(*plain, 2); // 2 + 2 leaves no centre in a 4 x 4 frame
    target->fill(0);
    // With no centre to tile, nothing is drawn and the target stays empty.
    PictureCombiner<CopySource>(*target).drawPictureInRect({0, 0, 10, 10}, *plain, 0);
    EXPECT_TRUE(samePixels(*target, *makePicture(10, 10)));
    plain->setLeftMargin(-3); // margins are kept inside the frame
    plain->setRightMargin(9);
    // Margins of −3 and 9 in a 4-pixel frame leave no room either, so again nothing is drawn.
    PictureCombiner<CopySource>(*target).drawPictureInRect({0, 0, 10, 10}, *plain, 0);
    EXPECT_TRUE(samePixels(*target, *makePicture(10, 10)));
}

TEST(PictureCombinerTest, DyeCombinerColoursThroughTheSourceAlpha) {
    auto mask = makePicture(2, 1, 0);
    mask->setPixel(1, 0, 0xFF000000);
    mask->setHasTransparency(true);
    auto target = makePicture(2, 1, 0x80112233);
    PictureCombiner<DyeUsingAlphaMask> dye(*target, 0xFFAABBCC);
    // The dye colour given to the constructor is kept as the combiner's datum.
    EXPECT_EQ(dye.datum(), 0xFFAABBCCu);
    dye.drawPicture({0, 0}, *mask, 0);
    // A mask alpha of 0 leaves the target pixel untouched. The opaque mask pixel takes the dye's
    // colour and keeps the target's alpha of 0x80.
    EXPECT_EQ(target->pixel(0, 0), 0x80112233u);
    EXPECT_EQ(target->pixel(1, 0), 0x80AABBCCu);
}
