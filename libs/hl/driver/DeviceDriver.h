#pragma once
// A device driver as the USB layer sees it: it lists the device interface
// paths of an interface class and opens them. Paths have the form
// "<driver>#vid_vvvv&pid_pppp&rev_rrrr#<location>#{<interface class guid>}",
// in lower case; the first field names the driver that owns the path.
#include "gp/Guid.h"
#include "hl/driver/DriverHandle.h"

#include <memory>
#include <string>
#include <vector>

namespace Lumo::Lhl2 {

class DeviceDriver {
public:
    virtual ~DeviceDriver() = default;

    // The first field of this driver's paths.
    virtual std::string name() const = 0;
    // The paths of the present interfaces of the class, in a stable order.
    virtual std::vector<std::string> interfacePaths(const GP::Guid& interfaceClass) = 0;
    // Empty while the driver can see its devices; otherwise why the last
    // listing could not (USB unreachable, no access), so "no device" is
    // never reported for "cannot look".
    virtual std::string failure() const { return {}; }
    // Whether its devices are simulated in the process rather than hardware.
    virtual bool isVirtual() const { return false; }
    // Opens a path of this driver, or gives the error (2 when there is no
    // such device, 1167 when it has left the bus).
    virtual std::unique_ptr<DriverHandle> open(const std::string& path, std::uint32_t& error) = 0;
};

} // namespace Lumo::Lhl2
