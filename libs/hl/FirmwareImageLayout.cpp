#include "hl/FirmwareImageLayout.h"

#include <zlib.h>

namespace Lumo::Lhl2 {
namespace {

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

} // namespace

std::vector<std::uint8_t> FirmwareImageLayout::makeImage(std::size_t size,
                                                          std::uint16_t releaseNumber) {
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
    put32(image.data(), kRamBase + kRamSize);  // initial stack pointer: top of RAM
    put32(image.data() + 4, resetHandler | 1); // reset handler, Thumb
    for (std::size_t v = 8; v < 16 * 4; v += 4)  // the other core exceptions: a default handler
        put32(image.data() + v, resetHandler | 1);
    std::uint8_t* info = image.data() + kInfoOffset;
    put32(info, kInfoMagic);
    info[4] = std::uint8_t(releaseNumber);
    info[5] = std::uint8_t(releaseNumber >> 8);
    info[6] = info[7] = 0;
    put32(info + 8, std::uint32_t(size));
    put32(info + 12, imageCrc(image));
    return image;
}

std::uint32_t FirmwareImageLayout::imageCrc(std::span<const std::uint8_t> image) {
    const std::uint8_t zero[4] = {};
    uLong crc = crc32(0L, Z_NULL, 0);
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

std::optional<FirmwareImageInfo> FirmwareImageLayout::validate(std::span<const std::uint8_t> image,
                                                               bool checkCrc) {
    if (image.size() < kInfoOffset + kInfoSize)
        return std::nullopt;
    std::uint32_t sp = le32(image.data());
    std::uint32_t reset = le32(image.data() + 4);
    bool spInRam = sp > kRamBase && sp <= kRamBase + kRamSize && sp % 4 == 0;
    std::uint32_t entry = reset & ~1u;
    bool resetInImage = (reset & 1u) && entry >= kFlashBase && entry < kFlashBase + image.size();
    if (!spInRam || !resetInImage)
        return std::nullopt;
    const std::uint8_t* info = image.data() + kInfoOffset;
    FirmwareImageInfo out;
    out.releaseNumber = std::uint16_t(info[4] | info[5] << 8);
    out.length = le32(info + 8);
    out.crc = le32(info + 12);
    if (le32(info) != kInfoMagic || out.length != image.size() ||
        (checkCrc && out.crc != imageCrc(image)))
        return std::nullopt;
    return out;
}

} // namespace Lumo::Lhl2
