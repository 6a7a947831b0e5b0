#pragma once
// Where a found device is: its device interface path in lower case.
#include <string>

namespace Lumo::Lhl2 {

struct USBDeviceOSHandle {
    std::string path;

    // The path lower-cased character by character (ASCII letters only).
    static USBDeviceOSHandle fromPath(const std::string& path);
};

} // namespace Lumo::Lhl2
