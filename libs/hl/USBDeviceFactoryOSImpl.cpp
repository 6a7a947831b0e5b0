/*
 * Enumeration lists the class's interface paths, optionally starts watching, and passes each path
 * through arrival, which tests it against the stored filter and reports matches. Removal reports
 * only paths that arrival had matched. The filter, the class and the known-device map are shared
 * with the notification path, so enumerate sets them before watching starts.
 */
#include "hl/USBDeviceFactoryOSImpl.h"

#include "gp/Ascii.h"
#include "gp/DeviceNotificationHelper.h"
#include "hl/DeviceConfiguration.h"
#include "hl/InterfaceClasses.h"
#include "hl/USBDeviceIdentity.h"
#include "hl/driver/DriverRegistry.h"

namespace Lumo::Lhl2 {

USBDeviceFactory::OSImpl::~OSImpl() {
    reset();
}

bool USBDeviceFactory::OSImpl::comparesIdentifiers(const USBDeviceFilter& filter) {
    std::string key = filter.interfaceClass.str();
    // For a known key, identifiers are compared only when the filter names a vendor or product ID.
    // A GUID text is compared when the kind asks for it or when it equals one of two configured
    // GUID texts, ignoring case.
    if (InterfaceClasses::isKnownKey(key))
        return filter.vendorId != 0 || filter.productId != 0;
    return filter.kind == USBDeviceFilter::eComparedDescriptorsOrPath ||
           GP::Ascii::equalsIgnoreCase(key, Config::kComparedGuidText1) ||
           GP::Ascii::equalsIgnoreCase(key, Config::kComparedGuidText2);
}

bool USBDeviceFactory::OSImpl::enumerate(const USBDeviceFilter& filter, bool watch) {
    m_interfaceClass = InterfaceClasses::fromKey(filter.interfaceClass.str());
    m_compareIdentifiers = comparesIdentifiers(filter);
    std::vector<std::string> paths =
        DriverRegistry::instance().interfacePaths(m_interfaceClass, &m_failure);
    m_filter = filter;
    // The known map is not cleared, so enumerating again rewrites entries by path; only reset
    // empties it.
    if (watch && !m_watching)
        startWatching();
    for (const std::string& path : paths)
        arrival(path);
    return m_failure.empty();
}

void USBDeviceFactory::OSImpl::reset() {
    m_known.clear();
    if (m_watching)
        stopWatching();
}

bool USBDeviceFactory::OSImpl::accepts(const std::string& path) const {
    // Without identifier comparison, a device is accepted when its path opens.
    if (!m_compareIdentifiers) {
        std::uint32_t error = 0;
        return DriverRegistry::instance().open(path, error) != nullptr;
    }
    USBDeviceInfo info;
    if (!USBDeviceIdentity::read(path, m_filter.kind, false, info))
        return false;
    if (m_filter.vendorId != 0 && m_filter.vendorId != info.vendorId)
        return false;
    if (m_filter.productId != 0 && m_filter.productId != info.productId) {
        // The equivalence is one-way: a filter for the first product ID also takes a device
        // reporting the second, but not the reverse.
        bool equivalent = m_filter.productId == Config::kEquivalentProductFirst &&
                          info.productId == Config::kEquivalentProductSecond;
        if (!equivalent)
            return false;
    }
    return true;
}

void USBDeviceFactory::OSImpl::arrival(const std::string& rawPath) {
    const USBDeviceOSHandle handle = USBDeviceOSHandle::fromPath(rawPath);
    // The path is recorded as unmatched first, so a later removal of a rejected device is dropped
    // silently instead of reaching the removal callback.
    m_known[handle.path] = false;
    if (!accepts(handle.path))
        return;
    m_known[handle.path] = true;
    if (m_owner.arrivalCallback())
        m_owner.arrivalCallback()(handle, m_filter);
}

void USBDeviceFactory::OSImpl::removal(const std::string& rawPath) {
    const USBDeviceOSHandle handle = USBDeviceOSHandle::fromPath(rawPath);
    auto it = m_known.find(handle.path);
    if (it == m_known.end())
        return;
    bool matched = it->second;
    m_known.erase(it);
    if (matched && m_owner.removalCallback())
        m_owner.removalCallback()(handle, m_filter);
}

void USBDeviceFactory::OSImpl::interfaceEvent(bool isArrival, const GP::Guid& interfaceClass,
                                              const std::string& path) {
    if (interfaceClass != m_interfaceClass)
        return;
    if (isArrival)
        arrival(path);
    else
        removal(path);
}

void USBDeviceFactory::OSImpl::onDeviceInterfaceChange(eEvent event,
                                                       const tDeviceInterface& record) {
    interfaceEvent(event == kArrival, record.classGuid, record.devicePath);
}

void USBDeviceFactory::OSImpl::startWatching() {
    m_watching = true;
    GP::DeviceNotificationHelper::instance().addListener(this);
}

void USBDeviceFactory::OSImpl::stopWatching() {
    m_watching = false;
    GP::DeviceNotificationHelper::instance().removeListener(this);
}

} // namespace Lumo::Lhl2
