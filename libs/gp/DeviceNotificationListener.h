#pragma once
// Receiver of device arrival and removal events from the
// DeviceNotificationHelper. Every operation has an empty default, so a
// listener overrides only what it watches. Calls arrive on the user-interface
// thread while the helper's listener list is locked; the lock is recursive,
// so a listener may add or remove listeners (itself included) from a call.
#include "gp/Guid.h"

#include <cstdint>
#include <string>

namespace Lumo::GP {

class DeviceNotificationListener {
public:
    enum eEvent : int { kArrival = 0, kRemoval = 1 };

    // A device interface that arrived or went away, laid out like the
    // system's device-interface broadcast record: its size in bytes as that
    // record would have it (28 bytes of header plus the UTF-16 path with its
    // terminating zero), the device type 5 for device interfaces, the
    // interface class and the lower-case device interface path.
    struct tDeviceInterface {
        static constexpr std::uint32_t kDeviceTypeInterface = 5;
        static constexpr std::uint32_t kHeaderSize = 28;

        std::uint32_t size = 0;
        std::uint32_t deviceType = kDeviceTypeInterface;
        std::uint32_t reserved = 0;
        Guid classGuid;
        std::string devicePath;

        static tDeviceInterface make(const Guid& interfaceClass, std::string devicePath);
    };

    virtual ~DeviceNotificationListener() = default;
    // Every arrival or removal (device interfaces and other devices alike).
    virtual void onDeviceChange(eEvent) {}
    // Device interface arrivals and removals, after onDeviceChange.
    virtual void onDeviceInterfaceChange(eEvent, const tDeviceInterface&) {}
};

} // namespace Lumo::GP
