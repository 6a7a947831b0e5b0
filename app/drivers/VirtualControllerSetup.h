#pragma once
// The --simulate option of both front ends: a virtual controller attached
// in-process, with the installed revision and the faults the user asks for,
// so a whole update can be seen and tested without hardware.
#include "hl/driver/virtual/VirtualController.h"
#include "hl/driver/virtual/VirtualDriver.h"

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

    // The n-th of several simulated controllers made from one set of
    // settings (n from 0): its serial number counts up from the settings'
    // one, and it sits on its own port.
    static Lhl2::VirtualControllerSettings nth(const Lhl2::VirtualControllerSettings& settings,
                                               std::size_t n);

    // Registers a virtual driver with the controllers plugged in, and takes
    // the time scale from LUMO_TIME_SCALE when it is set. After an image
    // without an information block (the controller's own firmware) they
    // report imageRelease: the release of the image the front end sends
    // (by default the built-in one's).
    explicit VirtualControllerSetup(const Lhl2::VirtualControllerSettings& settings);
    explicit VirtualControllerSetup(const std::vector<Lhl2::VirtualControllerSettings>& settings,
                                    std::optional<std::uint16_t> imageRelease = std::nullopt);
    ~VirtualControllerSetup();

    // The first controller, or the n-th.
    Lhl2::VirtualController& controller(std::size_t n = 0) { return *m_controllers.at(n); }

private:
    std::shared_ptr<Lhl2::VirtualDriver> m_driver;
    std::vector<std::shared_ptr<Lhl2::VirtualController>> m_controllers;
};

} // namespace Lumo
