#pragma once
// The process-wide set of device drivers. Enumeration asks every driver for
// the paths of an interface class; opening a path goes to the driver its
// first field names.
#include "hl/driver/DeviceDriver.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Lumo::Lhl2 {

class DriverRegistry {
public:
    static DriverRegistry& instance();

    void add(std::shared_ptr<DeviceDriver> driver);
    void remove(const std::shared_ptr<DeviceDriver>& driver);
    std::shared_ptr<DeviceDriver> find(const std::string& name) const;

    // Every driver's paths of the class; the drivers that could not list
    // their devices are named in `failure` (if given), "; "-separated.
    std::vector<std::string> interfacePaths(const GP::Guid& interfaceClass,
                                            std::string* failure = nullptr) const;
    // Whether the driver that owns the path simulates its devices.
    bool isVirtual(const std::string& path) const;
    std::unique_ptr<DriverHandle> open(const std::string& path, std::uint32_t& error) const;

private:
    std::vector<std::shared_ptr<DeviceDriver>> snapshot() const;

    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<DeviceDriver>> m_drivers;
};

} // namespace Lumo::Lhl2
