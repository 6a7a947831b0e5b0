#pragma once
// What came back after a download the worker reported as successful, decided
// in one place for both front ends. The controller reboots into its new
// firmware; the front end looks for it once right away and then up to
// kRebootChecks more times, kRebootCheckInterval apart, until the verdict
// settles. The front ends only present the outcome.
#include "update/IUpdateLogic.h"

#include <chrono>
#include <string>

namespace Lumo {

class UpdateVerdict {
public:
    enum eOutcome {
        eRunsNewest,      // the updated controller runs the newest release
        eNotBack,         // no controller found (yet)
        eBootLoaderOnly,  // found in DFU mode: the new firmware did not start
        eOtherRelease,    // back, reporting another release than the newest
        eOtherController, // a controller with another serial number
    };

    // Looks after the first one, and the time between two looks (a device
    // wait: the virtual controller's time scale shortens it).
    static constexpr int kRebootChecks = 30;
    static constexpr std::chrono::milliseconds kRebootCheckInterval{1000};

    // One look at the bus through the logic's face: a scan, and what the
    // logic says of the controller it found.
    struct tSighting : IUpdateLogic::tDeviceInfo {
        bool found = false;
    };
    static tSighting look(IUpdateLogic& logic);

    // updatedSerial: the serial number of the controller that was updated
    // (empty when it reported none: then any controller counts as it).
    static eOutcome classify(const tSighting& seen, const std::string& updatedSerial);
    // Whether the outcome ends the checks: a controller that is not back
    // (or not yet itself) may still come back until the checks run out.
    static bool isSettled(eOutcome outcome);
};

} // namespace Lumo
