#include "hl/FirmwareImageCheck.h"

#include <boost/endian/conversion.hpp>
#include <gtest/gtest.h>
#include <string_view>

using namespace Lumo::Lhl2;
using Layout = FirmwareImageLayout;

namespace {

constexpr std::size_t kSize = 4096;

std::vector<std::uint8_t> image(bool withInfoBlock = true) {
    auto bytes = Layout::makeImage(kSize, 0x0027);
    if (!withInfoBlock) // the controller's own firmware has none
        bytes[Layout::kInfoOffset] ^= 0xFF;
    return bytes;
}

// After a change of the information block, its CRC-32 made right again, so
// only the change itself is wrong.
void reseal(std::vector<std::uint8_t>& bytes) {
    boost::endian::store_little_u32(bytes.data() + Layout::kCrcOffset, Layout::imageCrc(bytes));
}

} // namespace

TEST(FirmwareImageCheckTest, WholeImageCrcIsTheCommonCrc32) {
    constexpr std::string_view check = "123456789";
    EXPECT_EQ(FirmwareImageCheck::wholeImageCrc(
                  {reinterpret_cast<const std::uint8_t*>(check.data()), check.size()}),
              0xCBF43926u);
}

// The information block's CRC-32 (its field taken as zero) follows from the
// common CRC-32 of the whole image, whatever the field holds and wherever
// the image ends: just after the field, well after it, or within it.
TEST(FirmwareImageCheckTest, TheInformationBlocksCrcFollowsFromTheWholeImagesCrc) {
    for (const std::size_t size : {Layout::kCrcOffset + 4, Layout::kCrcOffset + 5, kSize,
                                   std::size_t(Layout::kFlashSize), Layout::kCrcOffset + 2}) {
        auto bytes = Layout::makeImage(kSize, 0x0027);
        bytes.resize(size, 0xA5);
        for (const std::uint32_t field : {0u, 0xFFFFFFFFu, 0x12345678u}) {
            if (size >= Layout::kCrcOffset + 4)
                boost::endian::store_little_u32(bytes.data() + Layout::kCrcOffset, field);
            EXPECT_EQ(Layout::imageCrcFromWhole(bytes, FirmwareImageCheck::wholeImageCrc(bytes)),
                      Layout::imageCrc(bytes))
                << size << " bytes, field 0x" << std::hex << field;
        }
    }
}

TEST(FirmwareImageCheckTest, ImagesThatPass) {
    auto test = image();
    auto c =
        FirmwareImageCheck::run(test, {kSize, FirmwareImageCheck::wholeImageCrc(test), 0x0027});
    ASSERT_TRUE(c.passed()) << c.message();
    EXPECT_TRUE(c.message().empty());
    EXPECT_TRUE(c.info().hasInfoBlock);
    EXPECT_TRUE(c.info().testImage);
    EXPECT_EQ(c.info().releaseNumber, 0x0027);
    // The release may be stated after the image was read.
    EXPECT_TRUE(FirmwareImageCheck::run(test).withRelease(0x0027).passed());
    EXPECT_TRUE(
        FirmwareImageCheck::run(test, {}, FirmwareImageCheck::wholeImageCrc(test)).passed());

    // Without an information block nothing in the image states a release.
    auto own = image(false);
    c = FirmwareImageCheck::run(own, {std::nullopt, std::nullopt, 0x0100});
    ASSERT_TRUE(c.passed()) << c.message();
    EXPECT_FALSE(c.info().hasInfoBlock);
    EXPECT_FALSE(c.info().testImage);
    EXPECT_TRUE(FirmwareImageCheck::run(own).withRelease(0x0100).passed());
}

// Every rule refuses the image on its own, saying what is wrong. A flipped
// byte in an image without an information block is found only by the CRC-32
// its source recorded.
TEST(FirmwareImageCheckTest, EachRuleRefusesWithItsMessage) {
    using E = FirmwareImageCheck;
    const std::uint32_t goodCrc = E::wholeImageCrc(image());
    const std::uint32_t ownCrc = E::wholeImageCrc(image(false));
    const struct {
        const char* name;
        bool withInfoBlock;
        void (*change)(std::vector<std::uint8_t>&);
        E::tStated stated;
        E::eProblem problem;
        const char* says;
    } cases[] = {
        {"size",
         true,
         nullptr,
         {kSize + 1, {}, {}},
         E::eSizeDiffers,
         "it has 4096 bytes, not the 4097 expected"},
        {"flipped byte",
         true,
         [](auto& b) { b[3000] ^= 0x10; },
         {{}, goodCrc, {}},
         E::eChecksumDiffers,
         "not the 0x"},
        {"flipped byte, no information block",
         false,
         [](auto& b) { b[3000] ^= 0x10; },
         {{}, ownCrc, {}},
         E::eChecksumDiffers,
         "expected: the image is damaged"},
        {"larger than the flash",
         false,
         [](auto& b) { b.resize(Layout::kFlashSize + 4); },
         {},
         E::eTooLarge,
         "more than the controller's 262144 bytes of flash"},
        {"no vector table",
         true,
         [](auto& b) { b[3] = 0x10; },
         {},
         E::eNoVectorTable,
         "Cortex-M vector table"},
        {"length",
         true,
         [](auto& b) {
             boost::endian::store_little_u32(b.data() + Layout::kInfoOffset + 8, kSize - 4);
             reseal(b);
         },
         {},
         E::eInfoLength,
         "gives a length of 4092 bytes, but the image has 4096"},
        {"flipped byte, information block",
         true,
         [](auto& b) { b[3000] ^= 0x10; },
         {},
         E::eInfoCrc,
         "its information block gives the CRC-32 0x"},
        {"unknown flag",
         true,
         [](auto& b) {
             b[Layout::kFlagsOffset] |= 0x02;
             reseal(b);
         },
         {},
         E::eInfoUnknown,
         "(flags 0x03, reserved byte 0x00)"},
        {"reserved byte",
         true,
         [](auto& b) {
             b[Layout::kFlagsOffset + 1] = 0x80;
             reseal(b);
         },
         {},
         E::eInfoUnknown,
         "(flags 0x01, reserved byte 0x80)"},
        {"release",
         true,
         nullptr,
         {{}, {}, 0x0026},
         E::eReleaseDiffers,
         "its information block gives the release 0.2.7 (0x0027), but it is stated as 0.2.6 "
         "(0x0026)"},
    };
    for (const auto& k : cases) {
        auto bytes = image(k.withInfoBlock);
        if (k.change)
            k.change(bytes);
        auto c = FirmwareImageCheck::run(bytes, k.stated);
        EXPECT_FALSE(c.passed()) << k.name;
        EXPECT_EQ(c.problem(), k.problem) << k.name << ": " << c.message();
        EXPECT_NE(c.message().find(k.says), std::string::npos) << k.name << ": " << c.message();
        EXPECT_FALSE(c.info().testImage) << k.name << ": nothing read from a refused image";
        // With the image's CRC-32 known already, the verdict is the same.
        const auto known = FirmwareImageCheck::run(bytes, k.stated, E::wholeImageCrc(bytes));
        EXPECT_EQ(known.problem(), c.problem()) << k.name;
        EXPECT_EQ(known.message(), c.message()) << k.name;
        // A release stated after the image was read gives the same verdict.
        if (k.stated.release) {
            E::tStated unstated = k.stated;
            unstated.release.reset();
            const auto later =
                FirmwareImageCheck::run(bytes, unstated).withRelease(*k.stated.release);
            EXPECT_EQ(later.problem(), c.problem()) << k.name;
            EXPECT_EQ(later.message(), c.message()) << k.name;
        }
    }
}
