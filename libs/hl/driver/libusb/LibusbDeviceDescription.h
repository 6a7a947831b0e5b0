#pragma once
// What the libusb driver knows about a device without opening it, from the
// descriptors libusb keeps: its identity, where it is plugged in, its DFU
// interface, and so the interface classes it offers and their paths
// ("usb#vid_vvvv&pid_pppp&rev_rrrr#<bus>-<port>.<port>...#{guid}").
#include "gp/Guid.h"
#include "hl/driver/DfuInterfaceInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct libusb_device;

namespace Lumo::Lhl2 {

class LibusbDeviceDescription {
public:
    static constexpr const char* kDriverName = "usb";

    explicit LibusbDeviceDescription(libusb_device* device);

    std::uint16_t vendorId() const { return m_vendorId; }
    std::uint16_t productId() const { return m_productId; }
    std::uint16_t releaseNumber() const { return m_release; }
    const std::string& location() const { return m_location; }
    const std::optional<DfuInterfaceInfo>& dfuInterface() const { return m_dfu; }
    bool hasHidInterface() const { return m_hid; }
    // String descriptor indices: manufacturer, product, serial number.
    std::uint8_t manufacturerIndex() const { return m_strings[0]; }
    std::uint8_t productIndex() const { return m_strings[1]; }
    std::uint8_t serialNumberIndex() const { return m_strings[2]; }

    // Every device is a USB device; it also offers the controller's DFU
    // class when it has a DFU interface and the HID class when it has a HID
    // interface.
    std::vector<GP::Guid> interfaceClasses() const;
    std::string pathOf(const GP::Guid& interfaceClass) const;
    std::vector<std::pair<GP::Guid, std::string>> paths() const;

private:
    void readConfiguration(libusb_device* device);

    bool m_valid = false;
    std::uint16_t m_vendorId = 0, m_productId = 0, m_release = 0;
    std::uint8_t m_strings[3] = {};
    std::string m_location;
    std::optional<DfuInterfaceInfo> m_dfu;
    bool m_hid = false;
};

} // namespace Lumo::Lhl2
