#pragma once
// The interface classes the USB layer enumerates, by key or by GUID text.
#include "gp/Guid.h"

#include <optional>
#include <string>

namespace Lumo::Lhl2 {

class InterfaceClasses {
public:
    static const GP::Guid& usbDevice();
    static const GP::Guid& hid();
    static const GP::Guid& controllerDfu();
    static const GP::Guid& controllerIap();
    static const GP::Guid& controllerBd();

    // "usb-guid-magic", "hid-guid-magic", "lumodfu-guid-magic",
    // "lumoiap-guid-magic", "lumobd-guid-magic", or a braced GUID text.
    // An unknown key that is no GUID gives the null GUID.
    static GP::Guid fromKey(const std::string& key);
    static bool isKnownKey(const std::string& key);
};

} // namespace Lumo::Lhl2
