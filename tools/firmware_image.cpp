// The firmware image the updater carries, at build time.
//
//   lumo-firmware-image OUTPUT SIZE RELEASE
// writes a deterministic test image of the given size and release number
// (vector table, image-information block with a CRC-32, filler).
//
//   lumo-firmware-image --record IMAGE RELEASE HEADER
// checks an image with the checks the program makes before it writes one,
// stating the release the build declares for it, and writes a header that
// records its size and the CRC-32 of all of it, which the program checks
// again at run time. An image that fails stops the build, saying why.
#include "hl/FirmwareImageCheck.h"
#include "hl/FirmwareImageLayout.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

using Lumo::Lhl2::FirmwareImageCheck;
using Lumo::Lhl2::FirmwareImageLayout;

bool writeFile(const char* path, const void* data, std::size_t size) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && written;
}

bool readFile(const char* path, std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    std::uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    const bool read = !std::ferror(f);
    std::fclose(f);
    return read;
}

// A release number as CMake passes it: decimal or 0x hexadecimal, 16 bits.
bool parseRelease(const char* text, std::uint16_t& release) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 0);
    if (!*text || *end || value > 0xFFFF)
        return false;
    release = std::uint16_t(value);
    return true;
}

int make(const char* output, const char* sizeText, const char* releaseText) {
    std::size_t size = std::strtoul(sizeText, nullptr, 0);
    std::uint16_t release = 0;
    if (!parseRelease(releaseText, release)) {
        std::fprintf(stderr, "lumo-firmware-image: %s is not a 16-bit release number\n",
                     releaseText);
        return 2;
    }
    auto image = FirmwareImageLayout::makeImage(size, release);
    if (image.size() != size) {
        std::fprintf(stderr, "lumo-firmware-image: %zu bytes is too small\n", size);
        return 1;
    }
    if (!writeFile(output, image.data(), image.size())) {
        std::fprintf(stderr, "lumo-firmware-image: cannot write %s\n", output);
        return 1;
    }
    return 0;
}

int record(const char* imagePath, const char* releaseText, const char* header) {
    std::uint16_t release = 0;
    if (!parseRelease(releaseText, release)) {
        std::fprintf(stderr, "lumo-firmware-image: %s is not a 16-bit release number\n",
                     releaseText);
        return 2;
    }
    std::vector<std::uint8_t> image;
    if (!readFile(imagePath, image)) {
        std::fprintf(stderr, "lumo-firmware-image: cannot read %s\n", imagePath);
        return 1;
    }
    FirmwareImageCheck::tStated stated;
    stated.release = release;
    const FirmwareImageCheck check = FirmwareImageCheck::run(image, stated);
    if (!check.passed()) {
        std::fprintf(stderr, "lumo-firmware-image: %s failed its checks: %s\n", imagePath,
                     check.message().c_str());
        return 1;
    }
    char text[512];
    const int n =
        std::snprintf(text, sizeof text,
                      "// Made by lumo-firmware-image --record: the firmware image the program\n"
                      "// carries, as the build checked it. The program checks it again against\n"
                      "// these values before it writes it to a controller.\n"
                      "#pragma once\n"
                      "#define VQ4_FIRMWARE_SIZE %zuu\n"
                      "#define VQ4_FIRMWARE_CRC32 0x%08Xu\n",
                      image.size(), unsigned(FirmwareImageCheck::wholeImageCrc(image)));
    if (n < 0 || std::size_t(n) >= sizeof text || !writeFile(header, text, std::size_t(n))) {
        std::fprintf(stderr, "lumo-firmware-image: cannot write %s\n", header);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[1]) == "--record")
        return record(argv[2], argv[3], argv[4]);
    if (argc == 4 && argv[1][0] != '-')
        return make(argv[1], argv[2], argv[3]);
    std::fprintf(stderr, "usage: lumo-firmware-image OUTPUT SIZE RELEASE\n"
                         "       lumo-firmware-image --record IMAGE RELEASE HEADER\n");
    return 2;
}
