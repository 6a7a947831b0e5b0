/*
 * Checks FirmwareUpdaterConfig and FirmwareImage from the outside. An empty config throws
 * boost::bad_function_call from the operations it is asked to run, and the VQ4 record carries
 * fixed texts and forwards calls to the logic it was built from, even through a copy. The built-in
 * image passes layout validation and matches the size and CRC-32 the build recorded. A damaged
 * copy is built from the built-in image's bytes, release and record, so only its bytes differ.
 */
#include "FirmwareUpdaterConfig.h"
#include "FirmwareImage.h"
#include "VQ4UpdaterUpgradeLogic.h"
#include "hl/FirmwareImageLayout.h"

#include <boost/function/function_base.hpp>
#include <gtest/gtest.h>
#include <vector>

using namespace Lumo;

TEST(FirmwareUpdaterConfigTest, EmptyOperationsRaiseTheEmptyFunctionError) {
    FirmwareUpdaterConfig empty;
    try {
        empty.scanForDevice();
        FAIL() << "an empty operation ran";
    } catch (const boost::bad_function_call& e) {
        EXPECT_STREQ(e.what(), "call to empty boost::function");
    }
    // The -1 is only an initial value; the empty function throws before anything could be written
    // to r.
    std::atomic<std::int32_t> r{-1};
    EXPECT_THROW(empty.startUpdate(r), boost::bad_function_call);
}

TEST(FirmwareUpdaterConfigTest, ProductRecordCarriesTheTextsAndCallsTheLogic) {
    VQ4UpdaterUpgradeLogic logic;
    FirmwareUpdaterConfig c = FirmwareUpdaterConfig::forVQ4(logic);
    EXPECT_EQ(c.productName, "Veltro Q4");
    EXPECT_EQ(c.productCode, "VQ4");
    EXPECT_EQ(c.displayName, "VELTRO Q4 UPDATER");
    EXPECT_EQ(c.windowTitle, c.applicationName);
    EXPECT_EQ(c.noticeText.size(), 7u);
    EXPECT_TRUE(c.contributorsLine5.empty());
    EXPECT_EQ(c.instanceKey, "vq4-updater");
    FirmwareUpdaterConfig copy = c;
    Lhl2::USBDeviceInfo info;
    std::string installed = "x", newest;
    bool available = true;
    copy.getDeviceInfo(info, installed, newest, available);
    EXPECT_EQ(newest, "0.2.7") << "the copy calls the same logic";
    EXPECT_FALSE(copy.isUpdateRunning());
    // With no scan and no controller, startUpdate refuses and writes -1 into r, replacing the 5.
    std::atomic<std::int32_t> r{5};
    EXPECT_FALSE(copy.startUpdate(r));
    EXPECT_EQ(r.load(), -1) << "the caller's own variable";
}

TEST(FirmwareImageTest, BuiltInImageIsAValidFlashImageOfTheNewestRelease) {
    const FirmwareImage& builtIn = FirmwareImage::builtIn();
    auto image = builtIn.bytes();
    ASSERT_EQ(image.size(), 223476u);
    auto info = Lhl2::FirmwareImageLayout::validate(image);
    ASSERT_TRUE(info);
    // Release number 0x0027 is the one the texts below render as 0.2.7, the newest release the
    // logic reports.
    EXPECT_EQ(info->releaseNumber, 0x0027);
    EXPECT_TRUE(builtIn.passedChecks()) << builtIn.problem();
    ASSERT_TRUE(builtIn.record()) << "the build recorded it";
    EXPECT_EQ(builtIn.record()->size, image.size());
    EXPECT_EQ(builtIn.record()->crc32, Lhl2::FirmwareImageCheck::wholeImageCrc(image));
}

// A damaged program file: the image's bytes no longer match what the build
// recorded. It fails its checks and says so; it is no test image either.
TEST(FirmwareImageTest, DamagedImageFailsItsChecksAndSaysSo) {
    const FirmwareImage& builtIn = FirmwareImage::builtIn();
    std::vector<std::uint8_t> damaged(builtIn.bytes().begin(), builtIn.bytes().end());
    // One flipped bit changes the whole-image CRC-32 while the size stays 223476, so only the
    // comparison with the recorded CRC can catch it.
    damaged[100000] ^= 0x01;
    const FirmwareImage image(damaged, builtIn.releaseNumber(), builtIn.record());
    EXPECT_FALSE(image.passedChecks());
    EXPECT_FALSE(image.isTestImage());
    EXPECT_NE(image.problem().find("the image is damaged"), std::string::npos) << image.problem();
    EXPECT_EQ(image.description().rfind("a firmware image of 0.2.7 (223476 bytes) that failed its "
                                        "checks and is never written: its CRC-32 is 0x",
                                        0),
              0u)
        << image.description();
}
