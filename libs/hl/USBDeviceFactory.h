#pragma once
// Lists the present devices of one interface class, reads each one's
// identity, keeps those that match a filter and reports them to the arrival
// callback. With watching it also reports later arrivals and removals of
// that class.
#include "hl/USBDeviceFilter.h"
#include "hl/USBDeviceOSHandle.h"

#include <functional>
#include <memory>
#include <string>

namespace Lumo::Lhl2 {

class USBDeviceFactory {
public:
    using Callback = std::function<void(const USBDeviceOSHandle&, const USBDeviceFilter&)>;
    class OSImpl;

    USBDeviceFactory();
    ~USBDeviceFactory();
    USBDeviceFactory(const USBDeviceFactory&) = delete;
    USBDeviceFactory& operator=(const USBDeviceFactory&) = delete;

    void setCallbacks(Callback arrival, Callback removal);
    // Reports every present matching device to the arrival callback; returns
    // (and keeps) whether every driver could list its devices. When one could
    // not, the devices of the others are still reported and failure() says
    // why.
    bool enumerate(const USBDeviceFilter& filter, bool watch);
    std::string failure() const;
    // Forgets the known devices and stops watching.
    void reset();
    bool lastResult() const { return m_lastResult; }

    const Callback& arrivalCallback() const { return m_arrival; }
    const Callback& removalCallback() const { return m_removal; }

private:
    std::unique_ptr<OSImpl> m_impl;
    bool m_lastResult = false;
    Callback m_arrival;
    Callback m_removal;
};

} // namespace Lumo::Lhl2
