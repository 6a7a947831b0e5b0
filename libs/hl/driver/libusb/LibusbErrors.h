#pragma once
// libusb's error codes and transfer outcomes in the program's error
// vocabulary, so the libusb driver fails requests with the same numbers the
// virtual driver and the channel's callers expect.
#include <cstdint>

namespace Lumo::Lhl2 {

class LibusbErrors {
public:
    // A libusb_error (negative) or 0.
    static std::uint32_t fromError(int error);
    // A libusb_transfer_status.
    static std::uint32_t fromTransferStatus(int status);
};

} // namespace Lumo::Lhl2
