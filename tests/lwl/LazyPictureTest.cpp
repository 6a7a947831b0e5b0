/*
 * Tests LazyPicture, which gives one picture per display scale, taken from a loader or from
 * pictures set on it, and the manager's style pictures built on it. For a scale it lacks, it asks
 * the loader first. If that gives nothing, it scales the scale-1 picture instead. Found pictures
 * are kept per scale and null results are not. StylePictureTest starts the toolkit and captures
 * diagnostics, so style pictures load from registered run-time resources and their reports can be
 * checked.
 */
#include "lwl/LazyPicture.h"
#include "lwl/ManagerContainer.h"
#include "support/StyleTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Lumo;
using namespace Lumo::Lwl;
using namespace Lumo::Lwl::Testing;

namespace {

// A picture of one colour, so scaling can be checked by size and by one sampled pixel.
std::shared_ptr<UIA::Picture> solid(std::int32_t width, std::int32_t height, std::uint32_t colour) {
    auto picture = std::make_shared<UIA::Picture>();
    picture->resize(width, height);
    picture->fill(colour);
    return picture;
}

TEST(LazyPictureNameTest, OtherScalesAskForTheAt2xName) {
    struct Case {
        const char* name;
        float scale;
        const char* expected;
    };
    // Any scale other than exactly 1 asks for the "@2x" name. The suffix goes before the last
    // extension, so "forward.v2.png" keeps ".v2", and a name without an extension gets it at the
    // end.
    const Case cases[] = {
        {"Bg_Header_FU.png", 1.0f, "Bg_Header_FU.png"},
        {"Bg_Header_FU.png", 2.0f, "Bg_Header_FU@2x.png"},
        {"Bg_Header_FU.png", 1.5f, "Bg_Header_FU@2x.png"},
        {"Bg_Header_FU.png", 0.5f, "Bg_Header_FU@2x.png"},
        {"buttons/forward.v2.png", 2.0f, "buttons/forward.v2@2x.png"},
        {"plain", 2.0f, "plain@2x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ManagerContainer::pictureNameForScale(c.name, c.scale), c.expected)
            << c.name << " " << c.scale;
}

TEST(LazyPictureTest, KeepsOnePicturePerScaleAndScalesTheScaleOnePicture) {
    int calls = 0;
    LazyPicture lazy([&](float scale) -> std::shared_ptr<UIA::Picture> {
        ++calls;
        return scale == 1.0f ? solid(4, 4, 0xFF336699) : nullptr;
    });
    auto one = lazy.get(1.0f);
    ASSERT_TRUE(one);
    EXPECT_EQ(lazy.get(1.0f), one);
    EXPECT_EQ(calls, 1);
    // The loader gives null for scale 2, so the 4×4 scale-1 picture already held is doubled to 8×8
    // and kept for later requests.
    auto two = lazy.get(2.0f);
    ASSERT_TRUE(two);
    EXPECT_EQ(calls, 2) << "the loader is asked for scale 2 once; scale 1 comes from the map";
    EXPECT_EQ(two->width(), 8);
    EXPECT_EQ(two->pixel(5, 5), 0xFF336699u);
    EXPECT_EQ(lazy.get(2.0f), two);
    EXPECT_EQ(calls, 2);
    // Zero, negative, NaN and infinite scales give null and add no entry, so only scales 1 and 2
    // are held afterwards.
    for (float odd : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()})
        EXPECT_EQ(lazy.get(odd), nullptr) << odd;
    EXPECT_EQ(lazy.size(), 2u);
}

TEST(LazyPictureTest, ALoaderThatFindsNothingIsAskedAgainNextTime) {
    int calls = 0;
    LazyPicture lazy([&](float) -> std::shared_ptr<UIA::Picture> {
        ++calls;
        return nullptr;
    });
    // A null result is not kept, so every later get for that scale reaches the loader again.
    EXPECT_EQ(lazy.get(1.0f), nullptr);
    EXPECT_EQ(calls, 1) << "scale 1 is not asked for twice in one request";
    EXPECT_EQ(lazy.get(2.0f), nullptr);
    EXPECT_EQ(calls, 3) << "scale 2, then scale 1 for the fall-back";
}

TEST(LazyPictureTest, WithoutLoaderOnlyThePicturesItHolds) {
    LazyPicture lazy;
    EXPECT_EQ(lazy.get(1.0f), nullptr);
    // Without a loader only set() fills the map. Scale 0.5 is then derived from this 2×2 scale-1
    // picture, halved to width 1.
    lazy.set(1.0f, solid(2, 2, 0xFF000000));
    auto half = lazy.get(0.5f);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->width(), 1);
}

// Style pictures through the manager, from run-time resources.
class StylePictureTest : public ::testing::Test {
protected:
    ManagerContainer& manager() { return *ManagerContainer::instance(); }
    // One frame, with equal top/bottom and equal left/right margins and both margin pairs switched
    // on.
    static UIA::PictureProperties margins(std::int32_t top, std::int32_t left) {
        UIA::PictureProperties p;
        p.setFrameCount(1);
        p.setTopMargin(top);
        p.setBottomMargin(top);
        p.setLeftMargin(left);
        p.setRightMargin(left);
        p.setTopBottomMargins(true);
        p.setLeftRightMargins(true);
        return p;
    }
    // toolkit is declared before log, so it is built first and destroyed after the log.
    ToolkitScope toolkit;
    DiagnosticLog log;
};

TEST_F(StylePictureTest, AnotherScaleFallsBackQuietlyToTheScaledScaleOnePicture) {
    // Registered in upper case while "Frame.png" is asked for, so the lookup has to ignore case.
    registerResource("PICTURE", "FRAME.PNG", pngBytes(20, 20, 0xFF224466));
    auto lazy = manager().makeStylePicture("Frame.png", margins(3, 5));
    struct Case {
        float scale;
        std::int32_t size, top, left;
    };
    // Margins are scaled and rounded half away from zero: 4.5 → 5, 2.5 → 3.
    const Case cases[] = {{1.0f, 20, 3, 5}, {1.5f, 30, 5, 8}, {0.5f, 10, 2, 3}};
    // At scale 1.5 the size is 20 → 30 and the left margin 5 → 7.5 → 8. At 0.5 the size is 10 and
    // the top margin 3 → 1.5 → 2.
    for (const Case& c : cases) {
        auto picture = lazy->get(c.scale);
        ASSERT_TRUE(picture) << c.scale;
        EXPECT_EQ(picture->width(), c.size) << c.scale;
        EXPECT_EQ(picture->topMargin(), c.top) << c.scale;
        EXPECT_EQ(picture->bottomMargin(), c.top) << c.scale;
        EXPECT_EQ(picture->leftMargin(), c.left) << c.scale;
        EXPECT_EQ(picture->rightMargin(), c.left) << c.scale;
        EXPECT_EQ(picture->marginFlags(), 3) << c.scale;
        EXPECT_EQ(picture->pixel(c.size / 2, c.size / 2), 0xFF224466u) << c.scale;
    }
    // The streamed front() is only evaluated when the expectation fails, that is when the log is
    // not empty.
    EXPECT_TRUE(log.messages().empty()) << log.messages().front();
    EXPECT_EQ(manager().pictureCacheSize(), 1u) << "only the scale-1 picture was decoded";
}

TEST_F(StylePictureTest, AnAt2xPictureServesOtherScalesWithItsMarginsScaled) {
    registerResource("PICTURE", "FRAME.PNG", pngBytes(20, 20, 0xFF224466));
    registerResource("PICTURE", "FRAME@2X.PNG", pngBytes(40, 40, 0xFF886644));
    auto lazy = manager().makeStylePicture("Frame.png", margins(3, 5));
    auto two = lazy->get(2.0f);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->width(), 40);
    EXPECT_EQ(two->pixel(0, 0), 0xFF886644u);
    // The @2x picture's own pixels serve scale 2, and the scale-1 margins are doubled: 3 → 6 and 5
    // → 10.
    EXPECT_EQ(two->topMargin(), 6);
    EXPECT_EQ(two->leftMargin(), 10);
}

TEST_F(StylePictureTest, AMissingPictureIsReportedOnlyForScaleOne) {
    auto lazy = manager().makeStylePicture("Nowhere.png", UIA::PictureProperties());
    // Both the @2x lookup and the scale-1 fall-back find nothing, yet only one message results.
    EXPECT_EQ(lazy->get(2.0f), nullptr);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0],
              "Lwl::ManagerContainer::getStreamFromGPResources - can't load linked resource "
              "Nowhere.png");
}

TEST(StylePictureLifetimeTest, ALoaderWhoseManagerIsGoneGivesNothing) {
    std::shared_ptr<LazyPicture> lazy;
    {
        ToolkitScope toolkit;
        registerResource("PICTURE", "KEPT.PNG", pngBytes(2, 2, 0xFF000000));
        lazy = ManagerContainer::instance()->makeStylePicture("Kept.png", UIA::PictureProperties());
    }
    // The LazyPicture outlives the toolkit that made it. Once ToolkitScope has ended, get gives
    // null although the resource was registered.
    EXPECT_EQ(lazy->get(1.0f), nullptr);
}

} // namespace
