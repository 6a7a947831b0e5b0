/*
 * Knows where a controller image keeps its vector table, its information block and the block's CRC
 * field. imageCrc computes the image's CRC-32 with that field counted as zeros, so the field can
 * hold the result. imageCrcFromWhole derives the same value from a CRC-32 of the whole image,
 * without reading the image again. makeImage builds a synthetic image that the readers below
 * accept: hasVectorTable, readInfoBlock and validate.
 */
#include "hl/FirmwareImageLayout.h"

#include <boost/endian/conversion.hpp>
#include <zlib.h>

namespace Lumo::Lhl2 {
using boost::endian::load_little_u32;
using boost::endian::store_little_u32;

std::vector<std::uint8_t>
FirmwareImageLayout::makeImage(std::size_t size, std::uint16_t releaseNumber, bool testImage) {
    // Raises the size to leave 16 bytes after the block. That keeps the reset handler placed just
    // after the block inside the image, as hasVectorTable requires.
    if (size < kInfoOffset + kInfoSize + 16)
        size = kInfoOffset + kInfoSize + 16;
    std::vector<std::uint8_t> image(size);
    // Filler: a xorshift sequence, so every byte of a transfer matters.
    std::uint32_t x = 0x9E3779B9u ^ releaseNumber;
    for (auto& b : image) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = std::uint8_t(x);
    }
    const std::uint32_t resetHandler = kFlashBase + kInfoOffset + kInfoSize;
    // The top of RAM passes hasVectorTable's bound, which allows a stack pointer up to and
    // including kRamBase + kRamSize.
    store_little_u32(image.data(), kRamBase + kRamSize);  // initial stack pointer: top of RAM
    store_little_u32(image.data() + 4, resetHandler | 1); // reset handler, Thumb
    // Fills entries 2 to 15, bytes 8 to 63.
    for (std::size_t v = 8; v < 16 * 4; v += 4) // the other core exceptions: a default handler
        store_little_u32(image.data() + v, resetHandler | 1);
    std::uint8_t* info = image.data() + kInfoOffset;
    store_little_u32(info, kInfoMagic);
    boost::endian::store_little_u16(info + 4, releaseNumber);
    info[6] = testImage ? kFlagTestImage : 0;
    info[7] = 0;
    store_little_u32(info + 8, std::uint32_t(size));
    // Written last, after every other byte is in place. Since imageCrc counts this field as zeros,
    // storing the value does not change it.
    store_little_u32(info + 12, imageCrc(image));
    return image;
}

std::uint32_t FirmwareImageLayout::imageCrc(std::span<const std::uint8_t> image) {
    const std::uint8_t zero[4] = {};
    uLong crc = crc32(0L, Z_NULL, 0);
    // An image shorter than kCrcOffset is hashed whole. When the field is only partly present,
    // every byte from kCrcOffset on is left out.
    std::size_t split = image.size() < kCrcOffset ? image.size() : kCrcOffset;
    crc = crc32(crc, image.data(), uInt(split));
    if (image.size() >= kCrcOffset + 4) {
        crc = crc32(crc, zero, 4);
        std::size_t rest = image.size() - kCrcOffset - 4;
        // zlib takes 32-bit lengths; images are far smaller.
        crc = crc32(crc, image.data() + kCrcOffset + 4, uInt(rest));
    }
    return std::uint32_t(crc);
}

std::uint32_t FirmwareImageLayout::imageCrcFromWhole(std::span<const std::uint8_t> image,
                                                     std::uint32_t wholeCrc) {
    // A field that is not whole is left out rather than taken as zero: read
    // such an image (too short for firmware) as imageCrc does.
    if (image.size() < kCrcOffset + 4)
        return imageCrc(image);
    const std::uint8_t zero[4] = {};
    // The two byte strings differ only in these 4 bytes, and CRC-32 is linear in its input. The
    // XOR of the two CRCs, carried through the `after` bytes that follow by crc32_combine with a
    // zero second CRC, is therefore the difference between the whole CRC and imageCrc.
    const uLong field = crc32(0L, image.data() + kCrcOffset, 4) ^ crc32(0L, zero, 4);
    const std::size_t after = image.size() - kCrcOffset - 4;
    return std::uint32_t(wholeCrc ^ crc32_combine(field, 0, z_off_t(after)));
}

bool FirmwareImageLayout::hasVectorTable(std::span<const std::uint8_t> image) {
    if (image.size() < 8 || image.size() > kFlashSize)
        return false;
    std::uint32_t sp = load_little_u32(image.data());
    std::uint32_t reset = load_little_u32(image.data() + 4);
    // The stack pointer must lie above kRamBase, at most at the top of RAM, and be word-aligned.
    bool spInRam = sp > kRamBase && sp <= kRamBase + kRamSize && sp % 4 == 0;
    std::uint32_t entry = reset & ~1u;
    // Bit 0 marks Thumb code. The entry must fall inside the image's own bytes: for a 1024-byte
    // image, below kFlashBase + 1024.
    return spInRam && (reset & 1u) && entry >= kFlashBase && entry < kFlashBase + image.size();
}

std::optional<FirmwareImageInfo>
FirmwareImageLayout::readInfoBlock(std::span<const std::uint8_t> image) {
    // Without the magic at kInfoOffset, or with too few bytes for the block, the image has no
    // information block.
    if (image.size() < kInfoOffset + kInfoSize ||
        load_little_u32(image.data() + kInfoOffset) != kInfoMagic)
        return std::nullopt;
    const std::uint8_t* info = image.data() + kInfoOffset;
    FirmwareImageInfo out;
    out.hasInfoBlock = true;
    out.releaseNumber = boost::endian::load_little_u16(info + 4);
    out.flags = info[6];
    // testImage is derived from the flags, and the whole byte is kept in flags so
    // FirmwareImageCheck can refuse unknown bits.
    out.testImage = (info[6] & kFlagTestImage) != 0;
    out.reserved = info[7];
    out.length = load_little_u32(info + 8);
    out.crc = load_little_u32(info + 12);
    return out;
}

// A lighter check than FirmwareImageCheck. The block's flags and reserved byte are not examined,
// and an image without a block passes with its length and imageCrc filled in.
std::optional<FirmwareImageInfo> FirmwareImageLayout::validate(std::span<const std::uint8_t> image,
                                                               bool checkCrc) {
    if (!hasVectorTable(image))
        return std::nullopt;
    auto info = readInfoBlock(image);
    if (!info) {
        FirmwareImageInfo out;
        out.length = std::uint32_t(image.size());
        out.crc = imageCrc(image);
        return out;
    }
    // With checkCrc false, only the vector table and the block's length are checked.
    if (info->length != image.size() || (checkCrc && info->crc != imageCrc(image)))
        return std::nullopt;
    return info;
}

} // namespace Lumo::Lhl2
