#pragma once
// The layout of the controller's firmware image: a Cortex-M flash image that
// starts with the vector table (initial stack pointer in RAM, reset handler
// in flash with the Thumb bit). The images this project generates also carry
// an image-information block at a fixed offset: magic, release number
// (bcdDevice of the firmware), flags (bit 0: a test image, never for a real
// controller), a reserved byte (zero), image length and a CRC-32 of the whole
// image computed with the CRC field zero. The controller's real firmware need
// not have one. FirmwareImageCheck holds an image to these rules before it
// is sent.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Lumo::Lhl2 {

struct FirmwareImageInfo {
    bool hasInfoBlock = false; // the rest is read from it
    std::uint16_t releaseNumber = 0;
    bool testImage = false;
    std::uint8_t flags = 0;
    std::uint8_t reserved = 0;
    std::uint32_t length = 0;
    std::uint32_t crc = 0;
};

class FirmwareImageLayout {
public:
    // The controller's memory map (also read by the build's image check).
    static constexpr std::uint32_t kFlashBase = 0x08000000;
    static constexpr std::uint32_t kFlashSize = 0x00040000;
    static constexpr std::uint32_t kRamBase = 0x20000000;
    static constexpr std::uint32_t kRamSize = 0x00020000;
    static constexpr std::size_t kInfoOffset = 0x200;
    static constexpr std::uint32_t kInfoMagic = 0x49345156; // "VQ4I" little-endian
    static constexpr std::size_t kInfoSize = 16;
    static constexpr std::size_t kFlagsOffset = kInfoOffset + 6;
    static constexpr std::size_t kCrcOffset = kInfoOffset + 12;
    static constexpr std::uint8_t kFlagTestImage = 0x01;

    // The CRC-32 (IEEE) of the image with its CRC field taken as zero.
    static std::uint32_t imageCrc(std::span<const std::uint8_t> image);
    // The same from the image's common CRC-32 of all its bytes (as zlib's
    // crc32 gives it), when that is known already: CRC-32 is linear, so
    // taking the field as zero changes it by what the field's four bytes
    // contribute, carried past the bytes after them. The image is not read
    // again.
    static std::uint32_t imageCrcFromWhole(std::span<const std::uint8_t> image,
                                           std::uint32_t wholeCrc);
    // Whether the image starts with a plausible vector table and fits the
    // flash.
    static bool hasVectorTable(std::span<const std::uint8_t> image);
    // The information block as the image states it, when it has one (its
    // magic), unchecked.
    static std::optional<FirmwareImageInfo> readInfoBlock(std::span<const std::uint8_t> image);
    // Checks the vector table and, when the image has one (its magic), the
    // information block (length, CRC); the information when all of it holds.
    static std::optional<FirmwareImageInfo> validate(std::span<const std::uint8_t> image,
                                                     bool checkCrc = true);
    // A deterministic valid image of the given size (at least the vector
    // table and information block): vector table, information block, then
    // Thumb code-like filler. The firmware generator and tests build with it;
    // it is a test image unless asked otherwise.
    static std::vector<std::uint8_t> makeImage(std::size_t size, std::uint16_t releaseNumber,
                                               bool testImage = true);
};

} // namespace Lumo::Lhl2
