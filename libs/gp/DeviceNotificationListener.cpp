#include "gp/DeviceNotificationListener.h"

#include "gp/Utf.h"

#include <utility>

namespace Lumo::GP {

DeviceNotificationListener::tDeviceInterface
DeviceNotificationListener::tDeviceInterface::make(const Guid& interfaceClass,
                                                   std::string devicePath) {
    tDeviceInterface record;
    std::size_t units = devicePath.size();
    try {
        units = Utf::toUtf16(devicePath).size();
    } catch (const ConversionError&) {
        // Not UTF-8: count bytes, which is what such a path occupies here.
    }
    record.size = static_cast<std::uint32_t>(kHeaderSize + 2 * (units + 1));
    record.classGuid = interfaceClass;
    record.devicePath = std::move(devicePath);
    return record;
}

} // namespace Lumo::GP
