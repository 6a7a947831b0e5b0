#pragma once
// The driver of real USB devices, through libusb: it lists the devices by
// interface class (every device as a USB device, those with a DFU interface
// in the controller's DFU class, those with a HID interface in the HID
// class), opens them, and reports hotplug arrivals and removals of each
// class through DriverEvents; while it does, the system's own USB device
// events are left out, so each arrival is raised once and only when libusb
// can already open the device. Without USB on the machine it lists nothing
// and says why (failure).
#include "hl/driver/DelayedCalls.h"
#include "hl/driver/DeviceDriver.h"
#include "hl/driver/libusb/LibusbContext.h"

#include <memory>
#include <mutex>

namespace Lumo::Lhl2 {

class LibusbDriver : public DeviceDriver {
public:
    static constexpr const char* kName = "usb";

    LibusbDriver();
    ~LibusbDriver() override;

    // Whether libusb started, and whether it reports hotplug events.
    bool isAvailable() const { return bool(*m_context); }
    bool hasHotplug() const { return m_context->hasHotplug(); }

    std::string name() const override { return kName; }
    std::vector<std::string> interfacePaths(const GP::Guid& interfaceClass) override;
    std::string failure() const override;
    std::unique_ptr<DriverHandle> open(const std::string& path, std::uint32_t& error) override;

private:
    void onHotplug(libusb_device* device, bool arrived);

    void setFailure(std::string text);

    std::shared_ptr<LibusbContext> m_context;
    mutable std::mutex m_failureLock;
    std::string m_failure;
    bool m_claimsUsbEvents = false;
    // Raises the events off libusb's event thread, so a handler may open
    // the device and wait for its requests.
    DelayedCalls m_notifier;
};

} // namespace Lumo::Lhl2
