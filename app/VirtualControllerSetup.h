#pragma once
// The --simulate option of both front ends: a virtual controller attached
// in-process, with the installed revision and the faults the user asks for,
// so a whole update can be seen and tested without hardware.
#include "hl/driver/VirtualController.h"
#include "hl/driver/VirtualDriver.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Lumo {

class VirtualControllerSetup {
public:
    // "X.Y.Z" (X up to 255, Y and Z up to 15) as a release number.
    static std::optional<std::uint16_t> parseRevision(const std::string& text);
    // Applies one fault option ("refuse-detach", "error-at-block=K", ...);
    // false when it is not one.
    static bool applyFault(const std::string& option, Lhl2::VirtualControllerSettings& settings);
    // The fault options, for help texts.
    static std::vector<std::string> faultNames();

    // Registers a virtual driver with one plugged controller, and takes the
    // time scale from LUMO_TIME_SCALE when it is set.
    explicit VirtualControllerSetup(const Lhl2::VirtualControllerSettings& settings);
    ~VirtualControllerSetup();

    Lhl2::VirtualController& controller() { return *m_controller; }

private:
    std::shared_ptr<Lhl2::VirtualDriver> m_driver;
    std::shared_ptr<Lhl2::VirtualController> m_controller;
};

} // namespace Lumo
