#pragma once
// The controller firmware the updater carries: a 223,476-byte Cortex-M flash
// image in the program's read-only data, made at build time.
#include <cstddef>
#include <cstdint>
#include <span>

namespace Lumo {

class FirmwareImage {
public:
    static constexpr std::size_t kSize = 223476;
    static constexpr std::uint16_t kReleaseNumber = 0x0027;

    static std::span<const std::uint8_t> bytes();
};

} // namespace Lumo
