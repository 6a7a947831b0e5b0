/*
 * Builds a device's description from the descriptors libusb caches, without opening the device.
 * The device descriptor gives the identity and the string indices, and the bus and port numbers
 * give the location. The interface descriptors, rebuilt into raw bytes, tell whether there is a
 * DFU or a HID interface. Paths then combine the driver name, the identity, the location and each
 * interface class. A device whose descriptor cannot be read stays invalid and has no paths.
 */
#include "hl/driver/libusb/LibusbDeviceDescription.h"

#include "gp/DeviceInterfacePath.h"
#include "hl/InterfaceClasses.h"
#include "hl/driver/UsbSetupPacket.h"

#include <libusb.h>

namespace Lumo::Lhl2 {
namespace {

// "<bus>-<port>.<port>..." as the kernel names the device in sysfs, or
// "usb<bus>" for a root hub.
std::string locationOf(libusb_device* device) {
    std::uint8_t ports[8];
    // Example: bus 1 behind ports 2 then 4 gives "1-2.4"; a count of 0 or a negative error, as for
    // a root hub on bus 3, gives "usb3".
    int count = libusb_get_port_numbers(device, ports, sizeof ports);
    std::string text = std::to_string(libusb_get_bus_number(device));
    if (count <= 0)
        return "usb" + text;
    for (int i = 0; i < count; ++i)
        text += (i == 0 ? "-" : ".") + std::to_string(ports[i]);
    return text;
}

// The interface descriptors of a configuration with the class-specific
// descriptors that follow each (where the DFU functional descriptor sits),
// rebuilt as bytes so the parser both drivers share reads them.
std::vector<std::uint8_t> interfaceDescriptors(const libusb_config_descriptor& config) {
    std::vector<std::uint8_t> bytes;
    // Each alternate setting becomes a 9-byte interface descriptor rebuilt from its fields,
    // followed by the extra bytes libusb kept after it; endpoint descriptors are left out. One DFU
    // setting with a 9-byte functional descriptor gives 18 bytes.
    for (int i = 0; i < config.bNumInterfaces; ++i) {
        const libusb_interface& interface = config.interface[i];
        for (int a = 0; a < interface.num_altsetting; ++a) {
            const libusb_interface_descriptor& d = interface.altsetting[a];
            bytes.insert(bytes.end(), {9, Usb::kDescriptorInterface, d.bInterfaceNumber,
                                       d.bAlternateSetting, d.bNumEndpoints, d.bInterfaceClass,
                                       d.bInterfaceSubClass, d.bInterfaceProtocol, d.iInterface});
            // extra can be null when nothing follows the interface descriptor.
            if (d.extra && d.extra_length > 0)
                bytes.insert(bytes.end(), d.extra, d.extra + d.extra_length);
        }
    }
    return bytes;
}

} // namespace

LibusbDeviceDescription::LibusbDeviceDescription(libusb_device* device) {
    libusb_device_descriptor d;
    // On failure m_valid stays false, so paths() is empty and the device is listed under no class.
    if (libusb_get_device_descriptor(device, &d) != LIBUSB_SUCCESS)
        return;
    m_valid = true;
    m_vendorId = d.idVendor;
    m_productId = d.idProduct;
    m_release = d.bcdDevice;
    // Index 0 means the device has no such string; hidString answers not supported for it.
    m_strings[0] = d.iManufacturer;
    m_strings[1] = d.iProduct;
    m_strings[2] = d.iSerialNumber;
    m_location = locationOf(device);
    readConfiguration(device);
}

void LibusbDeviceDescription::readConfiguration(libusb_device* device) {
    libusb_config_descriptor* config = nullptr;
    // An unconfigured device has no active configuration; its first one
    // still tells which interfaces it will offer.
    if (libusb_get_active_config_descriptor(device, &config) != LIBUSB_SUCCESS &&
        libusb_get_config_descriptor(device, 0, &config) != LIBUSB_SUCCESS)
        return;
    auto bytes = interfaceDescriptors(*config);
    // The configuration can be freed at once, because the rebuilt bytes hold everything the
    // parsers read.
    libusb_free_config_descriptor(config);
    m_dfu = DfuInterfaceInfo::parse(bytes);
    m_hid = DfuInterfaceInfo::hasHidInterface(bytes);
}

std::vector<GP::Guid> LibusbDeviceDescription::interfaceClasses() const {
    // The USB device class always comes first, then DFU and HID as found.
    std::vector<GP::Guid> classes = {InterfaceClasses::usbDevice()};
    if (m_dfu)
        classes.push_back(InterfaceClasses::controllerDfu());
    if (m_hid)
        classes.push_back(InterfaceClasses::hid());
    return classes;
}

std::string LibusbDeviceDescription::pathOf(const GP::Guid& interfaceClass) const {
    return GP::DeviceInterfacePath::make(kDriverName, {m_vendorId, m_productId, m_release},
                                         m_location, interfaceClass);
}

std::vector<std::pair<GP::Guid, std::string>> LibusbDeviceDescription::paths() const {
    std::vector<std::pair<GP::Guid, std::string>> result;
    // An invalid description yields an empty list, not paths built from zeroed fields.
    if (m_valid)
        for (const auto& g : interfaceClasses())
            result.emplace_back(g, pathOf(g));
    return result;
}

} // namespace Lumo::Lhl2
