#pragma once
// The platform part of a USBDeviceFactory: the filter and interface class of
// the last enumeration, whether identifiers are compared, and the devices
// seen (lower-cased path → matched).
#include "gp/DeviceNotificationListener.h"
#include "gp/Guid.h"
#include "hl/USBDeviceFactory.h"

#include <map>
#include <string>

namespace Lumo::Lhl2 {

class USBDeviceFactory::OSImpl : public GP::DeviceNotificationListener {
public:
    explicit OSImpl(USBDeviceFactory& owner) : m_owner(owner) {}
    ~OSImpl() override;

    bool enumerate(const USBDeviceFilter& filter, bool watch);
    void reset();

    void arrival(const std::string& path);
    void removal(const std::string& path);
    // A device interface event of any class; only the enumerated class counts.
    void interfaceEvent(bool arrival, const GP::Guid& interfaceClass, const std::string& path);
    // While watching: the notifications of the device notification helper.
    void onDeviceInterfaceChange(eEvent event, const tDeviceInterface& record) override;
    const std::string& failure() const { return m_failure; }

    // Whether identifiers are compared for this filter.
    static bool comparesIdentifiers(const USBDeviceFilter& filter);

private:
    bool accepts(const std::string& path) const;
    void startWatching();
    void stopWatching();

    USBDeviceFactory& m_owner;
    USBDeviceFilter m_filter;
    GP::Guid m_interfaceClass;
    bool m_compareIdentifiers = false;
    bool m_watching = false;
    std::map<std::string, bool> m_known;
    std::string m_failure;
};

} // namespace Lumo::Lhl2
