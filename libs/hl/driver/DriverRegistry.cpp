#include "hl/driver/DriverRegistry.h"

#include "gp/ErrorCodes.h"

#include <algorithm>
#include <strings.h>

namespace Lumo::Lhl2 {

DriverRegistry& DriverRegistry::instance() {
    static DriverRegistry registry;
    return registry;
}

void DriverRegistry::add(std::shared_ptr<DeviceDriver> driver) {
    std::lock_guard lock(m_lock);
    if (std::find(m_drivers.begin(), m_drivers.end(), driver) == m_drivers.end())
        m_drivers.push_back(std::move(driver));
}

void DriverRegistry::remove(const std::shared_ptr<DeviceDriver>& driver) {
    std::lock_guard lock(m_lock);
    m_drivers.erase(std::remove(m_drivers.begin(), m_drivers.end(), driver), m_drivers.end());
}

std::vector<std::shared_ptr<DeviceDriver>> DriverRegistry::snapshot() const {
    std::lock_guard lock(m_lock);
    return m_drivers;
}

std::shared_ptr<DeviceDriver> DriverRegistry::find(const std::string& name) const {
    for (auto& d : snapshot())
        if (strcasecmp(d->name().c_str(), name.c_str()) == 0)
            return d;
    return nullptr;
}

std::vector<std::string> DriverRegistry::interfacePaths(const GP::Guid& interfaceClass) const {
    std::vector<std::string> paths;
    for (auto& d : snapshot()) {
        auto mine = d->interfacePaths(interfaceClass);
        paths.insert(paths.end(), mine.begin(), mine.end());
    }
    return paths;
}

std::unique_ptr<DriverHandle> DriverRegistry::open(const std::string& path,
                                                   std::uint32_t& error) const {
    auto driver = find(path.substr(0, path.find('#')));
    if (!driver) {
        error = GP::Err::kFileNotFound;
        return nullptr;
    }
    return driver->open(path, error);
}

} // namespace Lumo::Lhl2
