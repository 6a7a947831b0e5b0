/*
 * Tests Picture::scaled and PictureScaler::bilinearSample. A true second argument to scaled
 * selects nearest-neighbour sampling, and false selects bilinear. Bilinear weights are 14-bit
 * fractions: 16384 stands for a whole pixel, so 4096 is a quarter.
 */
#include "uia/picture/PictureScaler.h"
#include "support/PictureTestSupport.h"

#include <gtest/gtest.h>

using namespace Lumo::UIA;
using Testing::makePicture;

TEST(PictureScalerTest, SizeAndMarginsAreScaledAndRoundedPropertiesKept) {
    auto p = makePicture(15, 7, 0xFF000000);
    p->setFrameCount(3);
    p->setHasTransparency(true);
    p->setLeftRightMargins(true);
    p->setLeftMargin(3);
    p->setRightMargin(1);
    const auto s = p->scaled(1.5, true);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width(), 23); // 22.5 rounds away from zero
    // 7 × 1.5 = 10.5 rounds up to 11. The margins 4.5 and 1.5 likewise round to 5 and 2.
    EXPECT_EQ(s->height(), 11);
    EXPECT_EQ(s->frameCount(), 3);
    EXPECT_TRUE(s->hasTransparency());
    EXPECT_EQ(s->marginFlags(), 2);
    EXPECT_EQ(s->leftMargin(), 5);
    EXPECT_EQ(s->rightMargin(), 2);
    // Zero, negative and very large factors all return an empty result.
    for (double bad : {0.0, -1.0, 1e9})
        EXPECT_FALSE(p->scaled(bad, false)) << bad;
}

TEST(PictureScalerTest, NearestNeighbourRepeatsPixels) {
    auto p = makePicture(2, 2);
    p->setPixel(0, 0, 1), p->setPixel(1, 0, 2), p->setPixel(0, 1, 3), p->setPixel(1, 1, 4);
    const auto s = p->scaled(2, true);
    ASSERT_TRUE(s);
    const std::uint32_t expected[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(s->pixel(x, y), expected[y][x]) << x << "," << y;
}

TEST(PictureScalerTest, BilinearWeighsNeighboursByFourteenBitFractions) {
    const auto left = PictureScaler::bilinearSample(0, 2, 4);
    EXPECT_EQ(left.first, 0);
    EXPECT_EQ(left.second, 0) << "the border pixel is replicated";
    const auto inner = PictureScaler::bilinearSample(1, 2, 4);
    EXPECT_EQ(inner.first, 0);
    EXPECT_EQ(inner.second, 1);
    // Output pixel 1 of 4 over 2 centres at 1.5 × 0.5 − 0.5 = 0.25, which gives a weight of 0.25 ×
    // 16384.
    EXPECT_EQ(inner.weight, 4096u);
    const auto third = PictureScaler::bilinearSample(1, 3, 9); // 1.5 / 3 - 0.5 = 0: no weight lost
    EXPECT_EQ(third.weight, 0u);
    const auto wide = PictureScaler::bilinearSample(0, 10, 3); // 0.5 x 10 / 3 - 0.5 = 1 + 1/6
    EXPECT_EQ(wide.first, 1);
    EXPECT_EQ(wide.second, 2);
    // The fraction 1/6 × 16384 = 2730.67 is truncated to 2730.
    EXPECT_EQ(wide.weight, 2730u);

    auto p = makePicture(2, 1);
    p->setPixel(0, 0, 0x00000000);
    p->setPixel(1, 0, 0xFFFFFFFF);
    const auto s = p->scaled(2, false);
    ASSERT_TRUE(s);
    // At a quarter of the way to white each byte is 63.75, which rounds to 0x40. At three quarters
    // it is 191.25, which rounds to 0xBF. All four bytes are weighed alike.
    const std::uint32_t row[4] = {0x00000000, 0x40404040, 0xBFBFBFBF, 0xFFFFFFFF};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(s->pixel(x, y), row[x]) << x << "," << y;
}
