/*
 * Maps libusb's negative error codes and its transfer statuses onto the GP::Err codes the rest of
 * the driver returns, each through a plain switch; any value that neither switch names becomes
 * kGenFailure.
 */
#include "hl/driver/libusb/LibusbErrors.h"

#include "gp/ErrorCodes.h"

#include <libusb.h>

namespace Lumo::Lhl2 {

namespace Err = GP::Err;

std::uint32_t LibusbErrors::fromError(int error) {
    switch (error) {
    case LIBUSB_SUCCESS:
        return Err::kSuccess;
    case LIBUSB_ERROR_IO:
        return Err::kIoDevice;
    case LIBUSB_ERROR_INVALID_PARAM:
        return Err::kInvalidParameter;
    case LIBUSB_ERROR_ACCESS:
        return Err::kAccessDenied;
    case LIBUSB_ERROR_NO_DEVICE:
        return Err::kDeviceNotConnected;
    case LIBUSB_ERROR_NOT_FOUND:
        return Err::kFileNotFound;
    case LIBUSB_ERROR_BUSY:
        return Err::kBusy;
    case LIBUSB_ERROR_TIMEOUT:
        return Err::kWaitTimeout;
    // An overflow, where the device sent more than the buffer holds, is reported like any other
    // I/O failure, so callers cannot tell the two apart.
    case LIBUSB_ERROR_OVERFLOW:
        return Err::kIoDevice;
    case LIBUSB_ERROR_PIPE:
        return Err::kGenFailure; // stalled
    case LIBUSB_ERROR_INTERRUPTED:
        return Err::kOperationAborted;
    case LIBUSB_ERROR_NO_MEM:
        return Err::kOutOfMemory;
    case LIBUSB_ERROR_NOT_SUPPORTED:
        return Err::kNotSupported;
    default:
        return Err::kGenFailure;
    }
}

std::uint32_t LibusbErrors::fromTransferStatus(int status) {
    switch (status) {
    case LIBUSB_TRANSFER_COMPLETED:
        return Err::kSuccess;
    case LIBUSB_TRANSFER_TIMED_OUT:
        return Err::kWaitTimeout;
    // A cancelled transfer gets the same code as an interrupted call, so a request ended through
    // cancel and one interrupted inside libusb look alike to the caller.
    case LIBUSB_TRANSFER_CANCELLED:
        return Err::kOperationAborted;
    // A stall maps to kGenFailure, the same code fromError gives LIBUSB_ERROR_PIPE, so a stalled
    // endpoint reads the same from either path.
    case LIBUSB_TRANSFER_STALL:
        return Err::kGenFailure;
    case LIBUSB_TRANSFER_NO_DEVICE:
        return Err::kDeviceNotConnected;
    case LIBUSB_TRANSFER_OVERFLOW:
        return Err::kIoDevice;
    default:
        return Err::kGenFailure;
    }
}

} // namespace Lumo::Lhl2
