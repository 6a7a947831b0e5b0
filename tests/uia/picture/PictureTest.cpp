/*
 * Tests Picture itself: how allocation sizes and reuses its block, how impossible sizes are
 * rejected, and the pixel limit checked on a decoded header. It also covers clip and origin reset
 * by resize, frame rectangles of stacked and side-by-side strips, and per-frame part masks.
 * Finally it checks fills and outlines under clipping and the drawing origin.
 */
#include "gp/MemoryStorage.h"
#include "support/PictureTestSupport.h"
#include "uia/picture/PictureCombinerFunctors.h"
#include "uia/picture/PngWriter.h"

#include <gtest/gtest.h>

using namespace Lumo::UIA;
using Testing::makePicture;
using tRect = Picture::tRect;

TEST(PictureTest, AllocateGrowsTheBlockOnlyWhenNeededOrWhenAnExactFitIsAsked) {
    Picture p;
    EXPECT_EQ(p.width(), 0);
    EXPECT_EQ(p.pixels(), nullptr);
    ASSERT_TRUE(p.allocate(10, 10));
    // Capacity is 4 bytes per pixel plus 40: 10 × 10 × 4 + 40 = 440.
    EXPECT_EQ(p.capacity(), 10u * 10 * 4 + 40);
    const std::uint32_t* block = p.pixels();
    ASSERT_TRUE(p.allocate(5, 4));
    EXPECT_EQ(p.pixels(), block) << "a smaller picture keeps the block";
    EXPECT_EQ(p.capacity(), 440u);
    EXPECT_EQ(p.width() * 100 + p.height(), 504);
    // Asking for an exact fit shrinks the block to 5 × 4 × 4 + 40 = 120.
    ASSERT_TRUE(p.allocate(5, 4, true));
    EXPECT_EQ(p.capacity(), 5u * 4 * 4 + 40);
    ASSERT_TRUE(p.allocate(11, 10));
    EXPECT_EQ(p.capacity(), 11u * 10 * 4 + 40);
}

TEST(PictureTest, ImpossibleSizesFailAndLeaveThePictureAsItWas) {
    Picture p;
    ASSERT_TRUE(p.resize(3, 2));
    for (auto [w, h] : {std::pair{-1, 5},
                        {5, -1},
                        {Picture::kMaxDimension + 1, 1},
                        {Picture::kMaxDimension, Picture::kMaxDimension}}) {
        EXPECT_FALSE(p.allocate(w, h)) << w << "x" << h;
        // Width and height are packed as width × 10 + height, so 32 means the picture is still 3 ×
        // 2.
        EXPECT_EQ(p.width() * 10 + p.height(), 32);
    }
}

// The limit is checked on the size in an image's header: a picture over it
// is refused before its pixels are decoded, and the size is kept for the
// message about it. 20 × 10 pixels fit a limit of 200, not one of 199.
TEST(PictureTest, ALoadedImageOverThePixelLimitIsRefusedWithItsSize) {
    Lumo::GP::MemoryStorage storage;
    storage.create(0, 4096, 0);
    Lumo::GP::Stream out(&storage);
    ASSERT_TRUE(PngWriter::write(*makePicture(20, 10, 0xFF112233), out));
    // The PNG is the part of storage written so far.
    const std::vector<unsigned char> png(storage.data(),
                                         storage.data() + std::size_t(storage.position64()));
    // A bottom-up 24-bit TGA header claiming 20 × 10 pixels, without them:
    // the size is refused before the missing pixels would be.
    const std::vector<unsigned char> tgaHeader = {0, 0, 2, 0,  0, 0,  0, 0,  0,
                                                  0, 0, 0, 20, 0, 10, 0, 24, 0};
    for (const auto& [format, bytes, complete] :
         {std::tuple{"PNG", png, true}, std::tuple{"TGA", tgaHeader, false}}) {
        Picture picture;
        picture.setPixelLimit(199);
        Testing::BytesStream refused(bytes);
        EXPECT_FALSE(picture.load(refused)) << format;
        EXPECT_EQ(picture.refusedSize(), (Picture::tPoint{20, 10})) << format;
        EXPECT_EQ(picture.width(), 0) << format;
        // The TGA header carries no pixels, so only the PNG can be loaded under the higher limit.
        if (!complete)
            continue;
        picture.setPixelLimit(200);
        Testing::BytesStream fits(bytes);
        EXPECT_TRUE(picture.load(fits)) << format;
        EXPECT_EQ(picture.refusedSize(), Picture::tPoint{}) << format << ": a load starts afresh";
        EXPECT_EQ(picture.pixel(19, 9), 0xFF112233u) << format;
    }
    Picture unlimited;
    unlimited.setPixelLimit(Picture::kMaxPixels * 2);
    EXPECT_EQ(unlimited.pixelLimit(), Picture::kMaxPixels) << "the limit only lowers";
}

TEST(PictureTest, ResizeClearsClippingAndOrigin) {
    Picture p;
    ASSERT_TRUE(p.resize(8, 8));
    p.setClipRect({6, 6, 1, 1});
    // A rectangle whose corners are given in reverse is stored in normal order.
    EXPECT_EQ(p.clipRect(), (tRect{1, 1, 6, 6})) << "reversed rectangles are normalised";
    p.setOrigin({2, 3});
    ASSERT_TRUE(p.resize(20, 10));
    EXPECT_FALSE(p.isClipping());
    EXPECT_EQ(p.origin(), (Picture::tPoint{0, 0}));
    EXPECT_EQ(p.clipRect(), (tRect{0, 0, 20, 10}));
}

TEST(PictureTest, FramesOfStripsAreFoundByLayoutAndClampedIndex) {
    Picture busy; // a 22 x 264 wheel with 12 frames stacked
    ASSERT_TRUE(busy.resize(22, 264));
    busy.setFrameCount(12);
    // 264 rows / 12 frames = 22 rows each, so frame 5 covers rows 110 to 132.
    EXPECT_EQ(busy.frameRect(5), (tRect{0, 110, 22, 132}));
    // Indices past the last frame clamp to it, and negative ones clamp to frame 0.
    EXPECT_EQ(busy.frameRect(20), busy.frameRect(11));
    EXPECT_EQ(busy.frameRect(-3), busy.frameRect(0));
    Picture row;
    ASSERT_TRUE(row.resize(31, 7));
    row.setFramesSideBySide(true);
    row.setFrameCount(3);
    EXPECT_EQ(row.frameRect(2), (tRect{20, 0, 30, 7})) << "integer division of the width";
    row.setFrameCount(0);
    // With a frame count of 0 the whole picture is one frame, whatever the index.
    EXPECT_EQ(row.frameRect(4), (tRect{0, 0, 31, 7}));
}

TEST(PictureTest, PartMasksMarkThePartsWithoutVisiblePixelsOfEachFrame) {
    // Two stacked 9 x 9 frames with margins 3: frame 0 has a pixel only in
    // the top-right part, frame 1 only in the centre.
    auto p = makePicture(9, 18, 0x00FFFFFF);
    p->setFrameCount(2);
    p->setTopBottomMargins(true);
    p->setLeftRightMargins(true);
    for (auto m : {&Picture::setTopMargin, &Picture::setBottomMargin, &Picture::setLeftMargin,
                   &Picture::setRightMargin})
        (p.get()->*m)(3);
    // Alpha 1 is enough to make a pixel visible. (7,1) lies in the top-right part, index 2.
    p->setPixel(7, 1, 0x01000000);
    // (4,4) of frame 1 lies in its centre, part 4.
    p->setPixel(4, 9 + 4, 0x80000000);
    p->analyseTransparency();
    EXPECT_TRUE(p->partMasks().empty()) << "only pictures marked transparent get masks";
    p->setHasTransparency(true);
    p->analyseTransparency();
    ASSERT_EQ(p->partMasks().size(), 2u);
    EXPECT_EQ(p->partMask(0), 511u & ~(1u << 2));
    EXPECT_EQ(p->partMask(1), 511u & ~(1u << 4));
    // A frame index past the last clamps, as frameRect does.
    EXPECT_EQ(p->partMask(7), p->partMask(1));
}

TEST(PictureTest, FillWritesOpaqueColoursSkipsTransparentOnesAndCompositesTheRest) {
    const std::uint32_t background = 0x80204060;
    const struct {
        std::uint32_t colour, expected;
    } cases[] = {{0xFF112233, 0xFF112233},
                 {0x00112233, background},
                 {0x7F112233, PictureCombinerFunctors::CopySource::pixel(background, 0x7F112233)}};
    for (const auto& c : cases) {
        auto p = makePicture(300, 3, background); // wider than one compositing chunk
        p->fillRect({0, 1, 300, 2}, c.colour);
        EXPECT_EQ(p->pixel(0, 0), background);
        EXPECT_EQ(p->pixel(0, 1), c.expected) << std::hex << c.colour;
        EXPECT_EQ(p->pixel(299, 1), c.expected) << std::hex << c.colour;
        EXPECT_EQ(p->pixel(299, 2), background);
    }
}

TEST(PictureTest, DrawingIsCutToTheClipRectangleAndMovedByTheOrigin) {
    auto p = makePicture(10, 10);
    p->setOrigin({2, 1});
    p->setClipRect({0, 0, 6, 5});
    p->fillRect({5, 5, 0, 0}, 0xFF0000FF); // reversed, lands on (2,1)-(7,6), cut to (6,5)
    auto expected = makePicture(10, 10);
    for (std::int32_t y = 1; y < 5; ++y)
        for (std::int32_t x = 2; x < 6; ++x)
            expected->setPixel(x, y, 0xFF0000FF);
    EXPECT_TRUE(Testing::samePixels(*p, *expected));
    // Even a huge rectangle stays inside the clip, so (6,5), just outside it, stays 0.
    p->fillRect({-100, -100, 100, 100}, 0xFFFFFFFF);
    p->setClipping(false);
    // With clipping off, the right edge −2 plus the origin 2 gives 0, an empty rectangle.
    p->fillRect({-100, -100, -2, 100}, 0xFFFFFFFF);
    EXPECT_EQ(p->pixel(6, 5), 0u) << "empty after offset and clip";
    p->fill(0x12345678);
    EXPECT_EQ(p->pixel(9, 9), 0x12345678u) << "a whole fill ignores clipping";
}

TEST(PictureTest, OutlineDrawsEachEdgePixelOnceAndLeavesOutClippedEdges) {
    const std::uint32_t half = 0x80FFFFFF;
    auto p = makePicture(8, 8, 0xFF000000);
    // The right and bottom are exclusive, so the outline covers columns 1 to 5 and rows 1 to 4.
    p->drawRect({1, 1, 6, 5}, half);
    const std::uint32_t once = PictureCombinerFunctors::CopySource::pixel(0xFF000000, half);
    for (std::int32_t y = 0; y < 8; ++y)
        for (std::int32_t x = 0; x < 8; ++x) {
            const bool edge =
                x >= 1 && x <= 5 && y >= 1 && y <= 4 && (x == 1 || x == 5 || y == 1 || y == 4);
            // Corners are not blended twice: every edge pixel equals a single CopySource of the
            // half-white colour.
            EXPECT_EQ(p->pixel(x, y), edge ? once : 0xFF000000u) << x << "," << y;
        }
    auto clipped = makePicture(8, 8);
    clipped->setClipRect({2, 0, 8, 8});
    clipped->drawRect({1, 1, 6, 5}, 0xFFFFFFFF);
    EXPECT_EQ(clipped->pixel(1, 2), 0u) << "the left edge is cut off";
    EXPECT_EQ(clipped->pixel(2, 1), 0xFFFFFFFFu);
    EXPECT_EQ(clipped->pixel(5, 2), 0xFFFFFFFFu);
    clipped->drawHLine(0, 8, 7, 0xFF00FF00);
    // drawHLine takes x from, x to and y, and drawVLine takes x, y from and y to.
    clipped->drawVLine(7, 0, 3, 0xFF0000FF);
    EXPECT_EQ(clipped->pixel(1, 7), 0u);
    EXPECT_EQ(clipped->pixel(2, 7), 0xFF00FF00u);
    EXPECT_EQ(clipped->pixel(7, 2), 0xFF0000FFu);
    EXPECT_EQ(clipped->pixel(7, 3), 0u) << "line ends are exclusive";
}
