/*
 * Checks the firmware image built into the program: its size, that its layout validates, its
 * release 0.2.7, and the size and CRC-32 the build recorded. It then checks that a copy with one
 * bit flipped, checked against that record, fails its checks and says so in its problem and
 * description.
 */
#include "firmware/FirmwareImage.h"
#include "hl/FirmwareImageLayout.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Lumo;

TEST(FirmwareImageTest, BuiltInImageIsAValidFlashImageOfTheNewestRelease) {
    const FirmwareImage& builtIn = FirmwareImage::builtIn();
    auto image = builtIn.bytes();
    ASSERT_EQ(image.size(), 223476u);
    auto info = Lhl2::FirmwareImageLayout::validate(image);
    ASSERT_TRUE(info);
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
    // One bit flipped well inside the image, so its CRC-32 no longer matches the record.
    damaged[100000] ^= 0x01;
    // The damaged bytes keep the built-in release and record, so the check compares them against
    // the CRC-32 of the undamaged image.
    const FirmwareImage image(damaged, builtIn.releaseNumber(), builtIn.record());
    EXPECT_FALSE(image.passedChecks());
    EXPECT_FALSE(image.isTestImage());
    EXPECT_NE(image.problem().find("the image is damaged"), std::string::npos) << image.problem();
    // rfind from position 0 can only match at the start, so this checks that the description
    // begins with the text.
    EXPECT_EQ(image.description().rfind("a firmware image of 0.2.7 (223476 bytes) that failed its "
                                        "checks and is never written: its CRC-32 is 0x",
                                        0),
              0u)
        << image.description();
}
