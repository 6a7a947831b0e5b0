/*
 * Maps the interface-class keys to their GUIDs and falls back to parsing braced GUID text for any
 * other key. Each GUID is parsed once, on first use, into a function-local static.
 */
#include "hl/InterfaceClasses.h"

#include "hl/DeviceConfiguration.h"

namespace Lumo::Lhl2 {
namespace {

// Text that does not parse gives the null GUID rather than failing.
GP::Guid parsed(const char* text) {
    return GP::Guid::parse(text).value_or(GP::Guid{});
}

} // namespace

const GP::Guid& InterfaceClasses::usbDevice() {
    static const GP::Guid g = parsed("{A5DCBF10-6530-11D2-901F-00C04FB951ED}");
    return g;
}

const GP::Guid& InterfaceClasses::hid() {
    static const GP::Guid g = parsed("{4D1E55B2-F16F-11CF-88CB-001111000030}");
    return g;
}

const GP::Guid& InterfaceClasses::controllerDfu() {
    static const GP::Guid g = parsed(Config::kDfuInterfaceGuid);
    return g;
}

const GP::Guid& InterfaceClasses::controllerIap() {
    static const GP::Guid g = parsed(Config::kIapInterfaceGuid);
    return g;
}

const GP::Guid& InterfaceClasses::controllerBd() {
    static const GP::Guid g = parsed(Config::kBdInterfaceGuid);
    return g;
}

// Must list the same keys as fromKey. A GUID text is never a known key, even when it spells one of
// these GUIDs.
bool InterfaceClasses::isKnownKey(const std::string& key) {
    return key == "usb-guid-magic" || key == "hid-guid-magic" || key == "lumodfu-guid-magic" ||
           key == "lumoiap-guid-magic" || key == "lumobd-guid-magic";
}

GP::Guid InterfaceClasses::fromKey(const std::string& key) {
    if (key == "usb-guid-magic")
        return usbDevice();
    if (key == "hid-guid-magic")
        return hid();
    if (key == "lumodfu-guid-magic")
        return controllerDfu();
    if (key == "lumoiap-guid-magic")
        return controllerIap();
    if (key == "lumobd-guid-magic")
        return controllerBd();
    return GP::Guid::parse(key).value_or(GP::Guid{});
}

} // namespace Lumo::Lhl2
