#include "hl/USBDeviceOSHandle.h"

namespace Lumo::Lhl2 {

USBDeviceOSHandle USBDeviceOSHandle::fromPath(const std::string& path) {
    USBDeviceOSHandle handle{path};
    for (char& c : handle.path)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return handle;
}

} // namespace Lumo::Lhl2
