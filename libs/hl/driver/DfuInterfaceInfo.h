#pragma once
// What a driver learns about a device from its configuration descriptor: the
// DFU interface (class 0xFE, subclass 1) with its functional descriptor, and
// whether the device has a HID interface.
#include <cstdint>
#include <optional>
#include <span>

namespace Lumo::Lhl2 {

struct DfuInterfaceInfo {
    std::uint8_t interfaceNumber = 0;
    std::uint8_t protocol = 0; // 1 runtime, 2 DFU mode
    std::uint8_t attributes = 0;
    std::uint16_t detachTimeout = 0;
    std::uint16_t transferSize = 0;
    std::uint16_t dfuVersion = 0;

    // The 7-byte answer to the DFU information request.
    void toDfuInfo(std::uint8_t out[7]) const;

    // Finds the DFU interface in a whole configuration descriptor; nothing
    // when there is none or the descriptor is malformed.
    static std::optional<DfuInterfaceInfo> parse(std::span<const std::uint8_t> configuration);
    static bool hasHidInterface(std::span<const std::uint8_t> configuration);
};

} // namespace Lumo::Lhl2
