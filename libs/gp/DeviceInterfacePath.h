#pragma once
// The one form of a device interface path, shared by the drivers that make
// paths, the system's device events and the readers of their tags:
//   <driver>#vid_vvvv&pid_pppp&rev_rrrr#<location>#{<interface class guid>}
// in lower case. The first field names the driver that can open the path.
#include "gp/Guid.h"

#include <cstdint>
#include <string>

namespace Lumo::GP {

class DeviceInterfacePath {
public:
    struct tIdentifiers {
        std::uint16_t vendorId = 0;
        std::uint16_t productId = 0;
        std::uint16_t releaseNumber = 0;
    };

    static std::string make(const std::string& driver, const tIdentifiers& ids,
                            const std::string& location, const Guid& interfaceClass);
    // The first field ("usb", "virtual", ...).
    static std::string driverOf(const std::string& path);
    // The "#vid_", "&pid_" and "&rev_" tags: up to four hexadecimal digits
    // each; a missing tag, or one too close to the end of the path, gives 0.
    static tIdentifiers identifiersOf(const std::string& path);
};

} // namespace Lumo::GP
