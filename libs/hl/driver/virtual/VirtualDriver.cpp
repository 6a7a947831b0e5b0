/*
 * Publishes attached virtual controllers as device interfaces. attach() registers a bus listener.
 * On arrival, onBus() works out one path per interface class, keeps it with the entry and raises
 * events. The same paths are raised on removal. interfacePaths() lists the kept paths. open()
 * checks a kept path against the controller's current snapshot before making a handle bound to
 * that attachment. m_lock guards m_entries, and events are raised outside it.
 */
#include "hl/driver/virtual/VirtualDriver.h"

#include "gp/DeviceInterfacePath.h"
#include "gp/ErrorCodes.h"
#include "hl/InterfaceClasses.h"
#include "hl/driver/DriverEvents.h"
#include "hl/driver/virtual/VirtualDriverHandle.h"

namespace Lumo::Lhl2 {

VirtualDriver::~VirtualDriver() {
    detachAll();
}

std::string VirtualDriver::pathOf(const VirtualController& c, const GP::Guid& interfaceClass) {
    return pathOf(c, c.snapshot(), interfaceClass);
}

std::string VirtualDriver::pathOf(const VirtualController& c,
                                  const VirtualController::tSnapshot& looks,
                                  const GP::Guid& interfaceClass) {
    // Vendor and location come from the fixed settings. Product ID and release come from the
    // snapshot, so they follow the controller's current mode.
    return GP::DeviceInterfacePath::make(
        kName, {c.settings().vendorId, looks.productId, looks.releaseNumber}, c.settings().location,
        interfaceClass);
}

std::vector<GP::Guid> VirtualDriver::classesOf(const VirtualController& c) {
    // The USB device class is always offered. The DFU and HID classes are added only when the
    // controller offers those interfaces.
    std::vector<GP::Guid> classes = {InterfaceClasses::usbDevice()};
    if (c.dfuInterface())
        classes.push_back(InterfaceClasses::controllerDfu());
    if (c.hasHidInterface())
        classes.push_back(InterfaceClasses::hid());
    return classes;
}

void VirtualDriver::attach(const std::shared_ptr<VirtualController>& controller) {
    {
        std::lock_guard lock(m_lock);
        // The entry starts with no paths, so the controller is not listed until its arrival
        // notification.
        m_entries.push_back({controller, {}});
    }
    // The driver outlives the listener: detachAll() replaces it, which waits
    // for a notification in progress.
    controller->setBusListener([this](VirtualController& c, bool arrived) { onBus(c, arrived); });
}

void VirtualDriver::detachAll() {
    std::vector<tEntry> entries;
    {
        std::lock_guard lock(m_lock);
        entries.swap(m_entries);
    }
    // The listeners are cleared outside the lock, so a notification waiting for m_lock can finish
    // while setBusListener waits for it.
    for (auto& e : entries)
        e.controller->setBusListener(nullptr);
}

// Keeps the paths a controller has while on the bus, so its removal names
// the same paths its arrival did.
void VirtualDriver::onBus(VirtualController& controller, bool arrived) {
    std::vector<std::pair<GP::Guid, std::string>> paths;
    {
        std::lock_guard lock(m_lock);
        for (auto& e : m_entries) {
            if (e.controller.get() != &controller)
                continue;
            if (arrived) {
                e.paths.clear();
                for (const auto& g : classesOf(controller))
                    e.paths.emplace_back(g, pathOf(controller, g));
            }
            // On removal the kept paths are handed over and then cleared, so the controller lists
            // no interfaces while it is away. A controller no longer in m_entries raises nothing.
            paths = arrived ? e.paths : std::move(e.paths);
            if (!arrived)
                e.paths.clear();
        }
    }
    for (const auto& [guid, path] : paths)
        DriverEvents::raise(arrived, guid, path);
}

std::vector<std::string> VirtualDriver::interfacePaths(const GP::Guid& interfaceClass) {
    std::vector<std::string> result;
    std::lock_guard lock(m_lock);
    for (auto& e : m_entries)
        for (const auto& [guid, path] : e.paths)
            if (guid == interfaceClass)
                result.push_back(path);
    return result;
}

std::unique_ptr<DriverHandle> VirtualDriver::open(const std::string& path, std::uint32_t& error) {
    std::lock_guard lock(m_lock);
    for (auto& e : m_entries) {
        for (const auto& p : e.paths) {
            if (p.second != path)
                continue;
            // The path must still be the controller's as it is now: between
            // a re-arrival and its notification the kept paths are stale.
            const auto looks = e.controller->snapshot();
            // Both sides of the comparison come from one snapshot, so the handle gets the
            // attachment that the path was checked against.
            if (looks.present && pathOf(*e.controller, looks, p.first) == path) {
                error = GP::Err::kSuccess;
                return std::make_unique<VirtualDriverHandle>(e.controller, looks.attachment);
            }
        }
    }
    error = GP::Err::kFileNotFound;
    return nullptr;
}

} // namespace Lumo::Lhl2
