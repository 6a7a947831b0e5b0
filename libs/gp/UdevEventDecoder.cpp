/*
 * Maps the action to arrival or removal, then the subsystem to an interface class and a path built
 * from the vendor, product and revision numbers in the event's text fields. The map from sysfs
 * path to device path is what lets a removal carry its arrival's path.
 */
#include "gp/UdevEventDecoder.h"

#include "gp/DeviceInterfacePath.h"
#include "gp/DeviceNotificationHelper.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace Lumo::GP {
namespace {

// A hexadecimal field of up to 8 digits, or 0 when it is not one.
unsigned hexField(const std::string& text) {
    // Longer or non-hex text gives 0, so a malformed field puts a zero in the path rather than
    // failing.
    if (text.empty() || text.size() > 8)
        return 0;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return 0;
    return static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 16));
}

std::string field(const std::string& text, char separator, int index) {
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = text.find(separator, start);
        if (start == std::string::npos)
            return {};
        ++start;
    }
    // With no later separator the field runs to the end: "46d/c52b/1201" gives "46d", "c52b" and
    // "1201" for indices 0 to 2. An index past the last field gives empty text.
    return text.substr(start, text.find(separator, start) - start);
}

std::string makePath(const char* driver, unsigned vid, unsigned pid, unsigned rev,
                     const std::string& location, const Guid& interfaceClass) {
    return DeviceInterfacePath::make(driver,
                                     {std::uint16_t(vid), std::uint16_t(pid), std::uint16_t(rev)},
                                     location, interfaceClass);
}

} // namespace

std::optional<UdevEventDecoder::tNotification> UdevEventDecoder::decode(const tEvent& e) {
    tNotification n;
    if (e.action == "add")
        n.event = DeviceNotificationListener::kArrival;
    else if (e.action == "remove")
        n.event = DeviceNotificationListener::kRemoval;
    else
        return std::nullopt;

    if (e.subsystem == "block")
        return n;
    if (e.subsystem == "usb" && e.devtype == "usb_device") {
        n.interfaceClass = DeviceNotificationHelper::kUsbDeviceClass;
        n.devicePath =
            makePath("usb", hexField(field(e.product, '/', 0)), hexField(field(e.product, '/', 1)),
                     hexField(field(e.product, '/', 2)), e.sysname, n.interfaceClass);
    } else if (e.subsystem == "hidraw") {
        n.interfaceClass = DeviceNotificationHelper::kHidClass;
        // HID_ID "0003:0000046D:0000C52B" gives vendor 0x46D and product 0xC52B; the bus in field
        // 0 is skipped, and the revision is 0.
        n.devicePath = makePath("hid", hexField(field(e.hidId, ':', 1)),
                                hexField(field(e.hidId, ':', 2)), 0, e.sysname, n.interfaceClass);
    } else {
        return std::nullopt;
    }
    n.isInterface = true;

    if (n.event == DeviceNotificationListener::kArrival) {
        m_pathsBySyspath[e.syspath] = n.devicePath;
    } else if (auto it = m_pathsBySyspath.find(e.syspath); it != m_pathsBySyspath.end()) {
        n.devicePath = it->second;
        m_pathsBySyspath.erase(it);
    }
    return n;
}

} // namespace Lumo::GP
