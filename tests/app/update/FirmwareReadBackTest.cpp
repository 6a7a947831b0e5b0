#include "update/FirmwareReadBack.h"

#include "hl/FirmwareImageLayout.h"

#include <gtest/gtest.h>

using namespace Lumo;
using Lhl2::FirmwareImageLayout;

// What a backup keeps of the bytes a controller gives back: the image its
// information block describes when the bytes bear it out, else all of them
// (nothing tells where an image without a block ends).
TEST(FirmwareReadBackTest, ABackupKeepsTheImageTheInformationBlockDescribes) {
    constexpr std::size_t kImage = 16 * 1024;
    const auto image = FirmwareImageLayout::makeImage(kImage, 0x0026, false);
    auto erasedAfter = [](std::vector<std::uint8_t> bytes, std::size_t size) {
        bytes.resize(size, 0xFF);
        return bytes;
    };
    auto changed = [&](std::size_t at, std::uint8_t value) {
        auto bytes = erasedAfter(image, FirmwareImageLayout::kFlashSize);
        bytes[at] = value;
        return bytes;
    };
    // An image whose block states a length too short to hold the block.
    auto tinyLength = erasedAfter(image, FirmwareImageLayout::kFlashSize);
    tinyLength[FirmwareImageLayout::kInfoOffset + 8] = 8;
    tinyLength[FirmwareImageLayout::kInfoOffset + 9] = 0;
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::size_t kept;
    } cases[] = {
        {"the whole flash: the image, then erased bytes",
         erasedAfter(image, FirmwareImageLayout::kFlashSize), kImage},
        {"the image alone", image, kImage},
        {"the image and a few bytes", erasedAfter(image, kImage + 5), kImage},
        {"no information block", changed(FirmwareImageLayout::kInfoOffset, 0),
         FirmwareImageLayout::kFlashSize},
        {"a block stating more than was given back",
         std::vector<std::uint8_t>(image.begin(), image.end() - 1), kImage - 1},
        {"an image that does not match its CRC", changed(kImage / 2, image[kImage / 2] ^ 1),
         FirmwareImageLayout::kFlashSize},
        {"a block stating a length too short for itself", tinyLength,
         FirmwareImageLayout::kFlashSize},
        {"nothing", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto kept = FirmwareReadBack::imageOf(c.bytes);
        EXPECT_EQ(kept.size(), c.kept);
        EXPECT_EQ(kept.data(), c.bytes.data()) << "the start of what was given back";
    }
}

// What is kept of bytes read back must pass the checks any firmware image
// passes before it is written; its release is its information block's, or
// else the one the controller reported.
TEST(FirmwareReadBackTest, ABackupKeepsOnlyAnImageThatPassesTheImageChecks) {
    constexpr std::size_t kImage = 16 * 1024;
    const auto image = FirmwareImageLayout::makeImage(kImage, 0x0026, false);
    auto with = [&](std::size_t at, std::uint8_t value) {
        auto bytes = image;
        bytes[at] = value;
        return bytes;
    };
    auto wholeFlash = image;
    wholeFlash.resize(FirmwareImageLayout::kFlashSize, 0xFF);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::size_t kept; // 0: refused
        std::uint16_t release;
        const char* problem;
    } cases[] = {
        {"an image", image, kImage, 0x0026, ""},
        {"the whole flash", wholeFlash, kImage, 0x0026, ""},
        {"a byte changed", with(kImage - 1, image[kImage - 1] ^ 0x5A), 0, 0,
         "the firmware read back from the controller failed the image checks: its information "
         "block gives the CRC-32"},
        {"no information block: the release reported", with(FirmwareImageLayout::kInfoOffset, 0),
         kImage, 0x0025, ""},
        {"no vector table", with(3, 0x55), 0, 0,
         "failed the image checks: it does not start with a Cortex-M vector table"},
        {"nothing", {}, 0, 0, "failed the image checks: it does not start with a Cortex-M"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint16_t release = 0;
        std::string problem;
        const auto kept = FirmwareReadBack::checkedImageOf(c.bytes, 0x0025, release, problem);
        EXPECT_EQ(kept ? kept->size() : 0, c.kept);
        if (kept) {
            EXPECT_EQ(release, c.release);
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}
