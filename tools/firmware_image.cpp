// Writes the controller firmware image the updater carries: a deterministic
// Cortex-M flash image of the given size and release number (vector table,
// image-information block with a CRC-32, filler).
#include "hl/FirmwareImageLayout.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: lumo-firmware-image OUTPUT SIZE RELEASE\n");
        return 2;
    }
    std::size_t size = std::strtoul(argv[2], nullptr, 0);
    auto release = static_cast<std::uint16_t>(std::strtoul(argv[3], nullptr, 0));
    auto image = Lumo::Lhl2::FirmwareImageLayout::makeImage(size, release);
    if (image.size() != size) {
        std::fprintf(stderr, "lumo-firmware-image: %zu bytes is too small\n", size);
        return 1;
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(image.data(), 1, image.size(), f) != image.size() || std::fclose(f)) {
        std::fprintf(stderr, "lumo-firmware-image: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
