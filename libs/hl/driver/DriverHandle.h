#pragma once
// An open device interface path of one driver: the file handle the channel
// sends its requests to. Destroying a handle closes it; a driver completes
// every request still outstanding on it first.
#include "hl/driver/IoRequest.h"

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

    virtual ~DriverHandle() = default;

    // Starts a request. Returns 0 when it completed at once (its outcome is
    // then in the request as well), 997 when it is pending and will be
    // completed through IoRequest::complete, or the error that refused it.
    virtual std::uint32_t submit(IoRequest& request) = 0;
    // Asks the driver to end a pending request soon; it then completes it
    // with 995 (or its real outcome, if that came first). Returns false when
    // the cancellation could not be started.
    virtual bool cancel(IoRequest& request) = 0;

    virtual std::uint32_t hidAttributes(HidAttributes& attributes) = 0;
    virtual std::uint32_t hidString(eHidString which, std::u16string& text) = 0;
};

} // namespace Lumo::Lhl2
