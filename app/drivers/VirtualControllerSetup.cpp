/*
 * Turns fault option strings into changes to virtual controller settings through a table of names
 * and small functions. It also parses X.Y.Z revisions into packed release numbers and derives
 * numbered copies of one settings object. A setup object registers one virtual driver, then
 * creates and attaches a controller for each settings entry and plugs in every one not marked
 * unplugged. On destruction it unplugs them all before it removes the driver from the registry and
 * detaches its controllers. Every numeric text goes through the bounded number helper before it is
 * stored.
 */
#include "drivers/VirtualControllerSetup.h"

#include "firmware/FirmwareImage.h"
#include "gp/TimeScale.h"
#include "hl/driver/DriverRegistry.h"

#include <cstdlib>

namespace Lumo {

using Lhl2::VirtualControllerSettings;

namespace {

using Lhl2::Dfu::kCanUpload;
using Lhl2::Dfu::kManifestationTolerant;
using Lhl2::Dfu::kWillDetach;

// Accepts only decimal digits, at most nine of them, so strtoul cannot overflow. The value must
// then not exceed limit: "256" fails for limit 255, although out has already been written.
bool number(const std::string& text, unsigned long limit, unsigned long& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 9)
        return false;
    out = std::strtoul(text.c_str(), nullptr, 10);
    return out <= limit;
}

// One fault option: its name, the placeholder of its value (none for a
// switch) and what it does to the settings; false for a value it refuses.
struct tFault {
    const char* name;
    const char* value;
    // Each function returns the result of its assignment or parse: true for a switch, and for a
    // value whether its text was accepted.
    bool (*apply)(const std::string& value, VirtualControllerSettings& s);
};

// Parses v within limit and calls set only when it passes, so a refused value leaves the settings
// untouched.
template <typename Set> bool count(const std::string& v, unsigned long limit, Set set) {
    unsigned long n = 0;
    if (!number(v, limit, n))
        return false;
    set(n);
    return true;
}

// The upper bound shared by the block, millisecond and byte-offset values below.
constexpr unsigned long kMaxCount = 100000000;

// applyFault searches this table in order, and faultNames lists the options in the same order.
const tFault kFaults[] = {
    {"refuse-detach", nullptr, [](auto&, auto& s) { return s.faults.refuseDetach = true; }},
    {"refuse-detach-then-dfu", nullptr,
     [](auto&, auto& s) {
         // Also sets refuseDetach, so this switch includes everything the plain refuse-detach
         // does.
         s.faults.refuseDetach = true;
         return s.faults.dfuAfterRefusedDetach = true;
     }},
    {"no-reappearance", nullptr, [](auto&, auto& s) { return s.faults.noReappearance = true; }},
    {"no-will-detach", nullptr,
     [](auto&, auto& s) {
         // Clears only the will-detach bit and keeps the other attribute bits. The cast keeps the
         // inverted mask eight bits wide.
         s.attributes &= std::uint8_t(~kWillDetach);
         return true;
     }},
    {"manifest-wait-reset", nullptr, [](auto&, auto& s) { return s.manifestWaitsForReset = true; }},
    // A controller states one wTransferSize in both functional descriptors.
    {"transfer-size", "N",
     [](auto& v, auto& s) {
         return count(v, 65535, [&](unsigned long n) {
             // The limit of 65535 fits the 16-bit fields, and both the runtime and the DFU
             // transfer sizes get the same value.
             s.runtimeTransferSize = s.dfuTransferSize = std::uint16_t(n);
         });
     }},
    {"error-at-block", "K",
     [](auto& v, auto& s) {
         return count(v, kMaxCount, [&](unsigned long n) { s.faults.errorStatusAtBlock = n; });
     }},
    {"pending-at-block", "K",
     [](auto& v, auto& s) {
         return count(v, kMaxCount, [&](unsigned long n) { s.faults.pendingAtBlock = n; });
     }},
    {"disconnect-at-block", "K",
     [](auto& v, auto& s) {
         return count(v, kMaxCount, [&](unsigned long n) { s.faults.disconnectAtBlock = n; });
     }},
    {"short-answer-at-block", "K",
     [](auto& v, auto& s) {
         return count(v, kMaxCount, [&](unsigned long n) { s.faults.shortAnswerAtBlock = n; });
     }},
    {"manifest-after-block", "K",
     [](auto& v, auto& s) {
         return count(v, kMaxCount, [&](unsigned long n) { s.faults.manifestAfterBlock = n; });
     }},
    {"stuck-busy", nullptr, [](auto&, auto& s) { return s.faults.stuckBusy = true; }},
    {"stuck-in-manifest", nullptr, [](auto&, auto& s) { return s.faults.stuckInManifest = true; }},
    {"get-state-fails", nullptr, [](auto&, auto& s) { return s.faults.getStateFails = true; }},
    {"no-return", nullptr, [](auto&, auto& s) { return s.faults.noReturnAfterReboot = true; }},
    {"return-revision", "X.Y.Z",
     [](auto& v, auto& s) {
         // Takes the same X.Y.Z form as --simulate. A bad revision leaves returnRevision unchanged
         // and fails the option.
         auto r = VirtualControllerSetup::parseRevision(v);
         if (r)
             s.faults.returnRevision = *r;
         return r.has_value();
     }},
    {"tolerant", nullptr,
     [](auto&, auto& s) {
         // Sets one attribute bit with |=, so it combines with can-upload in either order.
         s.attributes |= kManifestationTolerant;
         return true;
     }},
    // Gives its firmware back (bitCanUpload): backed up before an update,
    // and verified after it when also tolerant.
    {"can-upload", nullptr,
     [](auto&, auto& s) {
         s.attributes |= kCanUpload;
         return true;
     }},
    {"upload-stall-at-block", "K",
     [](auto& v, auto& s) {
         return count(v, kMaxCount, [&](unsigned long n) { s.faults.stallAtUploadBlock = n; });
     }},
    {"upload-latency", "MS",
     [](auto& v, auto& s) {
         return count(v, kMaxCount,
                      [&](unsigned long n) { s.uploadLatency = std::chrono::milliseconds(n); });
     }},
    {"upload-other-bytes", nullptr,
     [](auto&, auto& s) {
         // The switch form does the same as upload-other-bytes-from=1.
         s.faults.uploadsOtherBytesFrom = 1;
         return true;
     }},
    {"upload-other-bytes-from", "N",
     [](auto& v, auto& s) {
         // kMaxCount keeps the value within 32 bits before the cast.
         return count(v, kMaxCount,
                      [&](unsigned long n) { s.faults.uploadsOtherBytesFrom = std::uint32_t(n); });
     }},
    {"upload-whole-flash", nullptr,
     [](auto&, auto& s) { return s.faults.uploadsWholeFlash = true; }},
    {"start-in-dfu", nullptr, [](auto&, auto& s) { return s.startInDfuMode = true; }},
    {"unplugged", nullptr, [](auto&, auto& s) { return s.startUnplugged = true; }},
    {"poll-timeout", "MS",
     [](auto& v, auto& s) {
         // As above, kMaxCount keeps the millisecond value within the 32-bit field.
         return count(v, kMaxCount, [&](unsigned long n) { s.pollTimeoutMs = std::uint32_t(n); });
     }},
};

} // namespace

std::optional<std::uint16_t> VirtualControllerSetup::parseRevision(const std::string& text) {
    // b is searched after the first dot only when one was found, so a missing dot gives npos and
    // the text is refused. Anything after the second dot, further dots included, becomes the patch
    // text and fails its digit check.
    std::size_t a = text.find('.'), b = a == std::string::npos ? a : text.find('.', a + 1);
    if (b == std::string::npos)
        return std::nullopt;
    unsigned long major, minor, patch;
    if (!number(text.substr(0, a), 255, major) ||
        !number(text.substr(a + 1, b - a - 1), 15, minor) || !number(text.substr(b + 1), 15, patch))
        return std::nullopt;
    // Packs eight bits of major and four bits each of minor and patch: "0.2.6" gives 0x0026, and
    // "1.15.3" gives 0x01F3.
    return std::uint16_t(major << 8 | minor << 4 | patch);
}

std::vector<std::string> VirtualControllerSetup::faultNames() {
    std::vector<std::string> names;
    for (const tFault& f : kFaults)
        names.push_back(f.value ? std::string(f.name) + "=" + f.value : f.name);
    return names;
}

bool VirtualControllerSetup::applyFault(const std::string& option, VirtualControllerSettings& s) {
    // Only the first = splits the name from the value, so a value may itself contain =.
    std::size_t eq = option.find('=');
    std::string name = option.substr(0, eq);
    for (const tFault& f : kFaults) {
        // An entry matches only when the option has a value exactly when the table expects one.
        // Both "transfer-size" without =N and "stuck-busy=1" fall through to false.
        if (name != f.name || (eq != std::string::npos) != (f.value != nullptr))
            continue;
        // The entry's function may still refuse the value text, and that result is returned
        // unchanged.
        return f.apply(eq == std::string::npos ? std::string() : option.substr(eq + 1), s);
    }
    return false;
}

namespace {

// The simulated controller reports the sent image's release after it runs
// an image that carries none of its own (the controller's firmware).
VirtualControllerSettings withImageRelease(VirtualControllerSettings s,
                                           std::optional<std::uint16_t> release) {
    // Without an imageRelease, the release of the built-in firmware image is used.
    s.foreignImageRelease = release.value_or(FirmwareImage::builtIn().releaseNumber());
    return s;
}

} // namespace

VirtualControllerSettings VirtualControllerSetup::nth(const VirtualControllerSettings& settings,
                                                      std::size_t n) {
    VirtualControllerSettings s = settings;
    // The first controller keeps the serial number and location of the settings unchanged.
    if (n == 0)
        return s;
    std::string& serial = s.serialNumber;
    // digits is where the trailing run of digits starts. For a serial made only of digits, or an
    // empty one, npos + 1 wraps to 0, so the whole serial counts as the number.
    std::size_t digits = serial.find_last_not_of("0123456789") + 1;
    // A serial without trailing digits counts from 0.
    unsigned long long number = digits < serial.size() ? std::stoull(serial.substr(digits)) : 0;
    std::string counted = std::to_string(number + n);
    const std::size_t width = serial.size() - digits;
    // The new number is left-padded with zeros to the old width but may grow past it: "ABC0099"
    // with n = 2 gives "ABC0101", and "ABC9" with n = 3 gives "ABC12".
    serial = serial.substr(0, digits) +
             std::string(width > counted.size() ? width - counted.size() : 0, '0') + counted;
    // Ports are numbered from 1, so n = 1 gives "port2", and port1 is left to whatever the first
    // controller's settings say.
    s.location = "port" + std::to_string(n + 1);
    return s;
}

VirtualControllerSetup::VirtualControllerSetup(const VirtualControllerSettings& settings)
    : VirtualControllerSetup(std::vector<VirtualControllerSettings>{settings}) {}

VirtualControllerSetup::VirtualControllerSetup(const std::vector<VirtualControllerSettings>& all,
                                               std::optional<std::uint16_t> imageRelease)
    : m_driver(std::make_shared<Lhl2::VirtualDriver>()) {
    // Only a simulation may run its waits faster: there is no real device
    // whose timing it could break.
    if (auto factor = GP::TimeScale::environmentFactor())
        GP::TimeScale::setFactor(*factor);
    // The driver is registered before any controller is attached or plugged in.
    Lhl2::DriverRegistry::instance().add(m_driver);
    for (const VirtualControllerSettings& settings : all) {
        m_controllers.push_back(
            std::make_shared<Lhl2::VirtualController>(withImageRelease(settings, imageRelease)));
        // Each controller is attached before it is plugged in. One marked startUnplugged stays
        // attached but unplugged.
        m_driver->attach(m_controllers.back());
        if (!settings.startUnplugged)
            m_controllers.back()->plug();
    }
}

VirtualControllerSetup::~VirtualControllerSetup() {
    // Every controller is unplugged while the driver is still registered, and only then is the
    // driver removed and emptied.
    for (auto& controller : m_controllers)
        controller->unplug();
    Lhl2::DriverRegistry::instance().remove(m_driver);
    m_driver->detachAll();
}

} // namespace Lumo
