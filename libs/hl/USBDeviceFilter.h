#pragma once
// What to look for on the bus: how to read a device's identity (kind), the
// vendor and product IDs to match (0 = any), the interface class to
// enumerate (a key or a GUID text) and the service-class name carried along
// for other platforms.
#include "hl/ShortText.h"

#include <cstdint>

namespace Lumo::Lhl2 {

struct USBDeviceFilter {
    // How the identity is read.
    enum eKind : std::uint32_t {
        eDescriptorsOrPath = 0, // descriptors; the path when they cannot be read
        eDescriptors = 1,
        eHidAttributes = 2,
        eDriverDescriptors = 3, // descriptors only (the controller driver's interfaces)
        eComparedDescriptorsOrPath = 4,
    };

    eKind kind = eDescriptorsOrPath;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    ShortText<38> interfaceClass;
    ShortText<52> serviceClass;
};

} // namespace Lumo::Lhl2
