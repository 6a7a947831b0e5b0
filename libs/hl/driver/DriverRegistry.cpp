/*
 * Keeps a locked list of drivers in the order they were added. Every lookup and listing works on a
 * copied snapshot, so drivers are called without the lock held. A path is routed by its first
 * field, matched against driver names without regard to case.
 */
#include "hl/driver/DriverRegistry.h"

#include "gp/Ascii.h"
#include "gp/DeviceInterfacePath.h"
#include "gp/ErrorCodes.h"

#include <algorithm>

namespace Lumo::Lhl2 {

DriverRegistry& DriverRegistry::instance() {
    // A function-local static, built on first use.
    static DriverRegistry registry;
    return registry;
}

void DriverRegistry::add(std::shared_ptr<DeviceDriver> driver) {
    std::lock_guard lock(m_lock);
    // Adding the same driver pointer twice keeps only one entry.
    if (std::find(m_drivers.begin(), m_drivers.end(), driver) == m_drivers.end())
        m_drivers.push_back(std::move(driver));
}

void DriverRegistry::remove(const std::shared_ptr<DeviceDriver>& driver) {
    std::lock_guard lock(m_lock);
    m_drivers.erase(std::remove(m_drivers.begin(), m_drivers.end(), driver), m_drivers.end());
}

std::vector<std::shared_ptr<DeviceDriver>> DriverRegistry::snapshot() const {
    std::lock_guard lock(m_lock);
    // A copy, so a driver added or removed during a call does not disturb the loop.
    return m_drivers;
}

std::shared_ptr<DeviceDriver> DriverRegistry::find(const std::string& name) const {
    // The first driver in add order whose name matches wins.
    for (auto& d : snapshot())
        if (GP::Ascii::equalsIgnoreCase(d->name(), name))
            return d;
    return nullptr;
}

std::vector<std::string> DriverRegistry::interfacePaths(const GP::Guid& interfaceClass,
                                                        std::string* failure) const {
    std::vector<std::string> paths;
    // Cleared first, so an empty result means no driver reported a failure.
    if (failure)
        failure->clear();
    for (auto& d : snapshot()) {
        auto mine = d->interfacePaths(interfaceClass);
        paths.insert(paths.end(), mine.begin(), mine.end());
        std::string why = d->failure();
        if (failure && !why.empty())
            *failure += (failure->empty() ? "" : "; ") + why;
    }
    return paths;
}

bool DriverRegistry::isVirtual(const std::string& path) const {
    // A path whose driver is not registered is not virtual.
    auto driver = find(GP::DeviceInterfacePath::driverOf(path));
    return driver && driver->isVirtual();
}

std::unique_ptr<DriverHandle> DriverRegistry::open(const std::string& path,
                                                   std::uint32_t& error) const {
    auto driver = find(GP::DeviceInterfacePath::driverOf(path));
    if (!driver) {
        // No driver owns the path: reported as file not found, the same as a missing device.
        error = GP::Err::kFileNotFound;
        return nullptr;
    }
    return driver->open(path, error);
}

} // namespace Lumo::Lhl2
