/*
 * Parses the simulation's revision and fault options, and keeps a virtual controller plugged into
 * the driver registry for the lifetime of the object. parseRevision packs X.Y.Z into a release
 * number, applyFault sets one flag or numeric field of the settings by name, and faultNames lists
 * the accepted spellings. The constructor registers the driver, attaches the controller and plugs
 * it in. The destructor unplugs the controller, removes the driver from the registry and detaches
 * it.
 */
#include "VirtualControllerSetup.h"

#include "hl/driver/DriverRegistry.h"

#include <cstdlib>

namespace Lumo {

using Lhl2::VirtualControllerSettings;

namespace {

bool number(const std::string& text, unsigned long limit, unsigned long& out) {
    // Digits only and at most nine of them, so strtoul cannot overflow: 999999999 fits even in 32
    // bits. Signs and spaces fail the digit test.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 9)
        return false;
    out = std::strtoul(text.c_str(), nullptr, 10);
    // For example, "15" against a limit of 15 passes, and "16" fails.
    return out <= limit;
}

} // namespace

std::optional<std::uint16_t> VirtualControllerSetup::parseRevision(const std::string& text) {
    // The text is split at its first two dots. A third dot lands in the patch text and fails the
    // digit test. For example, "0.2.6" gives 0, 2 and 6, packed as 0x0026.
    std::size_t a = text.find('.'), b = a == std::string::npos ? a : text.find('.', a + 1);
    if (b == std::string::npos)
        return std::nullopt;
    unsigned long major, minor, patch;
    if (!number(text.substr(0, a), 255, major) || !number(text.substr(a + 1, b - a - 1), 15, minor) ||
        !number(text.substr(b + 1), 15, patch))
        return std::nullopt;
    // The limits of 255, 15 and 15 keep each part inside its byte or nibble.
    return std::uint16_t(major << 8 | minor << 4 | patch);
}

std::vector<std::string> VirtualControllerSetup::faultNames() {
    // This list is kept apart from the parsing in applyFault, so a new fault needs an entry in
    // both places.
    return {"refuse-detach",       "no-reappearance",    "transfer-size=N",   "error-at-block=K",
            "pending-at-block=K",  "disconnect-at-block=K", "stuck-busy",     "stuck-in-manifest",
            "get-state-fails",     "no-return",          "return-revision=X.Y.Z", "tolerant",
            "start-in-dfu",        "poll-timeout=MS"};
}

bool VirtualControllerSetup::applyFault(const std::string& option, VirtualControllerSettings& s) {
    std::size_t eq = option.find('=');
    std::string name = option.substr(0, eq);
    // Without '=', value is empty and only the flag names match. "name=" also has an empty value
    // and is tried as a flag.
    std::string value = eq == std::string::npos ? "" : option.substr(eq + 1);
    auto& f = s.faults;
    unsigned long n = 0;
    if (value.empty()) {
        if (name == "refuse-detach") f.refuseDetach = true;
        else if (name == "no-reappearance") f.noReappearance = true;
        else if (name == "stuck-busy") f.stuckBusy = true;
        else if (name == "stuck-in-manifest") f.stuckInManifest = true;
        else if (name == "get-state-fails") f.getStateFails = true;
        else if (name == "no-return") f.noReturnAfterReboot = true;
        else if (name == "tolerant") s.attributes |= Lhl2::Dfu::kManifestationTolerant;
        else if (name == "start-in-dfu") s.startInDfuMode = true;
        else return false;
        return true;
    }
    if (name == "return-revision") {
        auto r = parseRevision(value);
        if (r)
            f.returnRevision = *r;
        return r.has_value();
    }
    // transfer-size is bounded by 65535 to fit its 16-bit field, and the other numbers by
    // 100000000. A flag name given with a value, such as "stuck-busy=1", reaches the final else
    // and is refused.
    if (!number(value, name == "transfer-size" ? 65535 : 100000000, n))
        return false;
    if (name == "transfer-size") s.dfuTransferSize = std::uint16_t(n);
    else if (name == "error-at-block") f.errorStatusAtBlock = std::uint32_t(n);
    else if (name == "pending-at-block") f.pendingAtBlock = std::uint32_t(n);
    else if (name == "disconnect-at-block") f.disconnectAtBlock = std::uint32_t(n);
    else if (name == "poll-timeout") s.pollTimeoutMs = std::uint32_t(n);
    else return false;
    return true;
}

VirtualControllerSetup::VirtualControllerSetup(const VirtualControllerSettings& settings)
    : m_driver(std::make_shared<Lhl2::VirtualDriver>()),
      m_controller(std::make_shared<Lhl2::VirtualController>(settings)) {
    // The driver is registered first, then the controller is attached to it and plugged in.
    Lhl2::DriverRegistry::instance().add(m_driver);
    m_driver->attach(m_controller);
    m_controller->plug();
}

VirtualControllerSetup::~VirtualControllerSetup() {
    m_controller->unplug();
    Lhl2::DriverRegistry::instance().remove(m_driver);
    m_driver->detachAll();
}

} // namespace Lumo
