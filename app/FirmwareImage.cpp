#include "FirmwareImage.h"

#include "hl/FirmwareImageLayout.h"

#include <cstdio>

extern "C" const std::uint8_t vq4_firmware_image[];
extern "C" const std::uint8_t vq4_firmware_image_end[];

namespace Lumo {

const FirmwareImage& FirmwareImage::builtIn() {
    static const FirmwareImage image(
        {vq4_firmware_image, static_cast<std::size_t>(vq4_firmware_image_end - vq4_firmware_image)},
        VQ4_FIRMWARE_RELEASE);
    return image;
}

FirmwareImage::FirmwareImage(std::span<const std::uint8_t> bytes, std::uint16_t releaseNumber)
    : m_bytes(bytes), m_release(releaseNumber) {
    auto info = Lhl2::FirmwareImageLayout::validate(bytes, false);
    m_test = info && info->testImage;
}

std::string FirmwareImage::description() const {
    char text[256];
    const unsigned r = m_release;
    if (m_test)
        std::snprintf(text, sizeof text,
                      "a generated test image of %u.%u.%u (%zu bytes) for the virtual controller "
                      "only; build with -DVQ4_FIRMWARE_IMAGE=FILE to carry the controller's "
                      "firmware",
                      r >> 8, (r >> 4) & 0xF, r & 0xF, size());
    else
        std::snprintf(text, sizeof text, "controller firmware %u.%u.%u (%zu bytes)", r >> 8,
                      (r >> 4) & 0xF, r & 0xF, size());
    return text;
}

} // namespace Lumo
