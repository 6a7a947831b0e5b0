/*
 * Builds a handle whose path is the given path with its ASCII letters lower-cased.
 */
#include "hl/USBDeviceOSHandle.h"

#include "gp/Ascii.h"

namespace Lumo::Lhl2 {

USBDeviceOSHandle USBDeviceOSHandle::fromPath(const std::string& path) {
    return USBDeviceOSHandle{GP::Ascii::toLower(path)};
}

} // namespace Lumo::Lhl2
