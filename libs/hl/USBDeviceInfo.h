#pragma once
// Who a found device is: the device descriptor's idVendor, idProduct and
// bcdDevice, and its manufacturer, product and serial-number strings (UTF-8).
#include <cstdint>
#include <string>

namespace Lumo::Lhl2 {

struct USBDeviceInfo {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t releaseNumber = 0;
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
};

} // namespace Lumo::Lhl2
