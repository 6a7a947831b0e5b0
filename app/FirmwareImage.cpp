#include "FirmwareImage.h"

extern "C" const std::uint8_t vq4_firmware_image[];
extern "C" const std::uint8_t vq4_firmware_image_end[];

namespace Lumo {

std::span<const std::uint8_t> FirmwareImage::bytes() {
    return {vq4_firmware_image, static_cast<std::size_t>(vq4_firmware_image_end - vq4_firmware_image)};
}

} // namespace Lumo
