#pragma once
// An open device interface path of one driver: the file handle the channel
// sends its requests to. Destroying a handle closes it: requests still
// outstanding on it are completed first, and the close never waits longer
// than kCloseLimit for the device or the system to let go of them.
#include "hl/driver/IoRequest.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace Lumo::Lhl2 {

struct HidAttributes {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t versionNumber = 0;
};

class DriverHandle {
public:
    enum eHidString { eHidManufacturer, eHidProduct, eHidSerialNumber };

    // How long a close (or a cancel) may wait for the system to end the
    // transfers it cancelled.
    static constexpr std::chrono::milliseconds kCloseLimit{2000};
    // A wait for the system or a device to answer a request: the duration on
    // the time scale, but never less than the floor, by default kAnswerFloor,
    // which a system needs to carry a request to a device and back however
    // fast a test runs.
    static constexpr std::chrono::milliseconds kAnswerFloor{250};
    static std::chrono::nanoseconds answerWait(std::chrono::milliseconds duration,
                                               std::chrono::nanoseconds floor = kAnswerFloor);
    static std::chrono::nanoseconds closeLimit(std::chrono::nanoseconds floor = kAnswerFloor) {
        return answerWait(kCloseLimit, floor);
    }

    virtual ~DriverHandle() = default;

    // The floor of the waits for this handle's requests. Only a device whose
    // answers are in memory, with no system between, may ask for less.
    virtual std::chrono::nanoseconds answerFloor() const { return kAnswerFloor; }

    // Starts a request. Returns 0 when it completed at once (its outcome is
    // then in the request as well), 997 when it is pending and will be
    // completed through IoRequest::complete, or the error that refused it.
    virtual std::uint32_t submit(IoRequest& request) = 0;
    // Ends a pending request at once: it is completed (with 995, or with its
    // real outcome if that came first) before cancel returns, and the driver
    // touches neither the request nor its buffers again, whatever the device
    // does later. Returns 0, or the error of a transfer the driver could not
    // stop itself (the request is still ended and released).
    virtual std::uint32_t cancel(IoRequest& request) = 0;

    virtual std::uint32_t hidAttributes(HidAttributes& attributes) = 0;
    virtual std::uint32_t hidString(eHidString which, std::u16string& text) = 0;
};

} // namespace Lumo::Lhl2
