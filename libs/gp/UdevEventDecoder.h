#pragma once
// Turns an event of the system's device manager (udev) into the notification
// the DeviceNotificationHelper raises. USB devices and HID raw nodes become
// device interfaces with paths of the form
//   usb#vid_vvvv&pid_pppp&rev_rrrr#<sysfs name>#{<usb device class>}
//   hid#vid_vvvv&pid_pppp&rev_0000#<sysfs name>#{<hid class>}
// (lower case, as every device interface path of the program); block
// devices become plain device changes. A removal reuses the path its arrival
// was given, because a device that is gone can no longer be asked for its
// identity.
#include "gp/DeviceNotificationListener.h"

#include <map>
#include <optional>
#include <string>

namespace Lumo::GP {

class UdevEventDecoder {
public:
    struct tEvent {
        std::string action;    // "add", "remove", ...
        std::string subsystem; // "usb", "hidraw", "block"
        std::string devtype;   // "usb_device" for whole USB devices
        std::string sysname;   // "1-1.2", "hidraw3"
        std::string syspath;
        std::string product; // PRODUCT of a USB device: "46d/c52b/1201"
        std::string hidId;   // HID_ID of the parent HID device: "0003:0000046D:0000C52B"
    };
    struct tNotification {
        DeviceNotificationListener::eEvent event = DeviceNotificationListener::kArrival;
        bool isInterface = false;
        Guid interfaceClass;
        std::string devicePath;
    };

    // Nothing for actions other than arrival and removal and for devices
    // that are not watched.
    std::optional<tNotification> decode(const tEvent& event);

private:
    std::map<std::string, std::string> m_pathsBySyspath;
};

} // namespace Lumo::GP
