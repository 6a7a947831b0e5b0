/*
 * Tests PictureProperties: its defaults, the margin flag bits, the frame layout, and the binary
 * stream form in both byte orders. CountingProperties overrides onPropertiesChanged to count how
 * often the hook runs, so the tests can check that each setter and a whole read report once.
 */
#include "uia/picture/PictureProperties.h"
#include "gp/MemoryStorage.h"
#include "gp/Stream.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace Lumo;
using UIA::PictureProperties;

namespace {

struct CountingProperties : PictureProperties {
    int changes = 0;
    void onPropertiesChanged() override { ++changes; }
};

} // namespace

TEST(PicturePropertiesTest, DefaultsAreASingleOpaqueFrameWithoutMargins) {
    PictureProperties p;
    EXPECT_FALSE(p.hasTransparency());
    EXPECT_EQ(p.frameLayout(), 1);
    EXPECT_EQ(p.frameCount(), 0);
    // A frame count of 0 means none was set, and effectiveFrameCount treats it as one frame.
    EXPECT_EQ(p.effectiveFrameCount(), 1);
    EXPECT_EQ(p.marginFlags(), 0);
}

TEST(PicturePropertiesTest, EverySetterStoresItsValueThenReportsTheChange) {
    CountingProperties p;
    const std::vector<std::function<void()>> setters = {
        [&] { p.setHasTransparency(true); },  [&] { p.setFramesSideBySide(true); },
        [&] { p.setFrameCount(12); },         [&] { p.setTopBottomMargins(true); },
        [&] { p.setLeftRightMargins(true); }, [&] { p.setTopMargin(1); },
        [&] { p.setBottomMargin(2); },        [&] { p.setLeftMargin(3); },
        [&] { p.setRightMargin(4); },         [&] { p.setFrameLayout(1); }};
    for (std::size_t i = 0; i < setters.size(); ++i) {
        setters[i]();
        // Each setter call raises the count by exactly one.
        EXPECT_EQ(p.changes, int(i) + 1) << "setter " << i;
    }
    EXPECT_TRUE(p.hasTransparency());
    // setFrameLayout(1), the last setter, undoes the side-by-side layout of 2.
    EXPECT_EQ(p.frameLayout(), 1);
    EXPECT_EQ(p.frameCount(), 12);
    // Top-bottom is bit 1 and left-right is bit 2, so both set gives 3.
    EXPECT_EQ(p.marginFlags(), 3);
    // The four margins are packed into decimal digits: 1 + 20 + 300 + 4000 = 4321.
    EXPECT_EQ(p.topMargin() + p.bottomMargin() * 10 + p.leftMargin() * 100 + p.rightMargin() * 1000,
              4321);
}

TEST(PicturePropertiesTest, MarginSwitchesKeepTheOtherFlag) {
    PictureProperties p;
    p.setLeftRightMargins(true);
    p.setTopBottomMargins(true);
    p.setLeftRightMargins(false);
    // Clearing left-right keeps top-bottom, which leaves flag value 1.
    EXPECT_EQ(p.marginFlags(), 1);
    p.setTopBottomMargins(false);
    EXPECT_EQ(p.marginFlags(), 0);
    p.setFramesSideBySide(true);
    EXPECT_EQ(p.frameLayout(), 2);
    p.setFramesSideBySide(false);
    EXPECT_EQ(p.frameLayout(), 1);
}

TEST(PicturePropertiesTest, StreamFormIsVersionByteAndSevenIntegersInTheStreamsOrder) {
    PictureProperties p;
    p.setHasTransparency(true);
    p.setFramesSideBySide(true);
    p.setFrameCount(12);
    p.setTopBottomMargins(true);
    p.setTopMargin(5);
    p.setBottomMargin(-6);
    p.setLeftMargin(7);
    // Four distinct bytes reveal the byte order, and the negative bottom margin must survive the
    // round trip.
    p.setRightMargin(0x01020304);
    for (std::int32_t order : {GP::Stream::kLittleEndian, GP::Stream::kBigEndian}) {
        GP::MemoryStorage memory;
        ASSERT_TRUE(memory.create(0, 16, 0));
        GP::Stream stream(&memory);
        stream.setByteOrder(order);
        p.writeTo(stream);
        // 33 bytes are written: the integer 1 in bytes 0 to 3, a byte equal to 1 at offset 4, and
        // the right margin as the last four bytes.
        ASSERT_EQ(memory.position(), 33);
        const unsigned char* b = memory.data();
        EXPECT_EQ(b[4], 1);
        if (order == GP::Stream::kLittleEndian) {
            EXPECT_EQ(std::vector<unsigned char>(b, b + 4),
                      (std::vector<unsigned char>{1, 0, 0, 0}));
            EXPECT_EQ(std::vector<unsigned char>(b + 29, b + 33),
                      (std::vector<unsigned char>{4, 3, 2, 1}));
        } else {
            EXPECT_EQ(std::vector<unsigned char>(b, b + 4),
                      (std::vector<unsigned char>{0, 0, 0, 1}));
            EXPECT_EQ(std::vector<unsigned char>(b + 29, b + 33),
                      (std::vector<unsigned char>{1, 2, 3, 4}));
        }
        // The stream is rewound so that readFrom reads what writeTo just wrote.
        memory.seek(0, GP::IStorage::eFromStart);
        CountingProperties back;
        back.readFrom(stream);
        // The cast compares only the PictureProperties part, leaving out the counter.
        EXPECT_EQ(static_cast<const PictureProperties&>(back), p) << "order " << order;
        // Reading all the fields triggers a single change notification, not one per field.
        EXPECT_EQ(back.changes, 1);
    }
}
