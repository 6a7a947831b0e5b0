/*
 * Turns an I/O control request into a UsbAction: a control transfer with its setup packet and data
 * buffer, a DFU information answer, a port reset, or a refusal with an error code. The DFU
 * requests need the device's DFU interface, whose number goes into wIndex. The DFU information
 * request is answered from that interface through answerDfuInfo and never reaches the device.
 */
#include "hl/driver/IoControlTranslator.h"

#include "gp/ErrorCodes.h"
#include "hl/driver/IoControlCodes.h"

#include <boost/endian/conversion.hpp>
#include <cstring>

namespace Lumo::Lhl2 {
namespace {

namespace Err = GP::Err;

using boost::endian::load_little_u16;

// A refusal carries only the error; the other fields stay at their defaults.
UsbAction refuse(std::uint32_t error) {
    UsbAction a;
    a.kind = UsbAction::eRefuse;
    a.refuseError = error;
    return a;
}

UsbAction descriptorRead(const IoRequest& r) {
    // Needs the full 8-byte request and a non-empty output buffer.
    if (r.inputSize < IoControl::kDescriptorRequestSize || !r.output || r.outputSize == 0)
        return refuse(Err::kInvalidParameter);
    auto* in = static_cast<const std::uint8_t*>(r.input);
    UsbAction a;
    a.kind = UsbAction::eControl;
    // wValue is type in the high byte (in[4]) and index in the low byte (in[5]); wLength is the
    // output size capped at 0xFFFF, so 70,000 bytes ask for 65,535.
    a.setup = {Usb::kStandardDeviceIn, Usb::kGetDescriptor, std::uint16_t(in[4] << 8 | in[5]),
               load_little_u16(in + 6),
               std::uint16_t(r.outputSize > 0xFFFF ? 0xFFFF : r.outputSize)};
    a.inData = static_cast<std::uint8_t*>(r.output);
    return a;
}

UsbAction controlTransfer(const IoRequest& r) {
    if (r.inputSize < IoControl::kControlBlockSize)
        return refuse(Err::kInvalidParameter);
    auto* in = static_cast<const std::uint8_t*>(r.input);
    // Type and recipient are 4-byte fields at offsets 1 and 5, copied to avoid unaligned reads.
    std::uint32_t type, recipient;
    std::memcpy(&type, in + 1, 4);
    std::memcpy(&recipient, in + 5, 4);
    UsbAction a;
    a.kind = UsbAction::eControl;
    // bmRequestType packs direction into bit 7, type into bits 5-6 and recipient into bits 0-1:
    // direction 1, type 2, recipient 1 give 0xC1.
    a.setup = {std::uint8_t((in[0] & 1) << 7 | (type & 3) << 5 | (recipient & 3)), in[9],
               load_little_u16(in + 10), load_little_u16(in + 12), load_little_u16(in + 14)};
    if (a.setup.deviceToHost()) {
        // A device-to-host transfer needs an output buffer of at least wLength bytes; zero-length
        // needs none.
        if (a.setup.wLength > r.outputSize || (a.setup.wLength && !r.output))
            return refuse(Err::kInsufficientBuffer);
        a.inData = static_cast<std::uint8_t*>(r.output);
    } else {
        // Host-to-device data follows the 16-byte block, so the input must hold all wLength bytes
        // of it.
        if (r.inputSize < IoControl::kControlBlockSize + a.setup.wLength)
            return refuse(Err::kInvalidParameter);
        a.outData = in + IoControl::kControlBlockSize;
    }
    return a;
}

UsbAction dfuRequest(const IoRequest& r, const DfuInterfaceInfo& dfu) {
    UsbAction a;
    a.kind = UsbAction::eControl;
    a.isDfuRequest = true;
    // Defaults for every DFU request: class request to the DFU interface, host to device, with no
    // data unless a case below sets it.
    a.setup.wIndex = dfu.interfaceNumber;
    a.setup.bmRequestType = Usb::kClassInterfaceOut;
    switch (r.code) {
    case IoControl::kDfuDetach:
        a.setup.bRequest = Dfu::kDetach;
        // Detach asks for the device's own detach timeout.
        a.setup.wValue = dfu.detachTimeout;
        break;
    case IoControl::kDfuDownload: {
        // The input must be a whole 8,196-byte block, whatever the data length in it.
        if (r.inputSize < IoControl::kDownloadBlockSize)
            return refuse(Err::kInvalidParameter);
        auto* in = static_cast<const std::uint8_t*>(r.input);
        std::uint16_t length = load_little_u16(in + 2);
        // The data length may be at most 8,192, the block minus its 4-byte header.
        if (length > IoControl::kDownloadBlockSize - IoControl::kDownloadHeaderSize)
            return refuse(Err::kInvalidParameter);
        a.setup.bRequest = Dfu::kDnload;
        a.setup.wValue = load_little_u16(in);
        a.setup.wLength = length;
        a.outData = in + IoControl::kDownloadHeaderSize;
        break;
    }
    case IoControl::kDfuUpload: {
        if (r.inputSize < IoControl::kUploadRequestSize)
            return refuse(Err::kInvalidParameter);
        // The output size, 1 to 8,192 bytes, is the number of bytes asked for.
        if (!r.output || r.outputSize == 0 || r.outputSize > IoControl::kMaxUploadBlock)
            return refuse(Err::kInsufficientBuffer);
        a.setup.bmRequestType = Usb::kClassInterfaceIn;
        a.setup.bRequest = Dfu::kUpload;
        a.setup.wValue = load_little_u16(static_cast<const std::uint8_t*>(r.input));
        a.setup.wLength = std::uint16_t(r.outputSize);
        a.inData = static_cast<std::uint8_t*>(r.output);
        break;
    }
    case IoControl::kDfuGetStatus:
    case IoControl::kDfuGetState: {
        bool status = r.code == IoControl::kDfuGetStatus;
        // Get-status reads 6 bytes, get-state one.
        std::uint32_t need = status ? IoControl::kDfuStatusSize : 1;
        if (!r.output || r.outputSize < need)
            return refuse(Err::kInsufficientBuffer);
        a.setup.bmRequestType = Usb::kClassInterfaceIn;
        a.setup.bRequest = status ? Dfu::kGetStatus : Dfu::kGetState;
        a.setup.wLength = std::uint16_t(need);
        a.inData = static_cast<std::uint8_t*>(r.output);
        break;
    }
    case IoControl::kDfuAbort:
        a.setup.bRequest = Dfu::kAbort;
        break;
    default:
        // Any other code reaching here is refused as an invalid parameter.
        return refuse(Err::kInvalidParameter);
    }
    return a;
}

} // namespace

UsbAction IoControlTranslator::translate(const IoRequest& r,
                                         const std::optional<DfuInterfaceInfo>& dfu) {
    switch (r.code) {
    case IoControl::kGetDescriptor:
        return descriptorRead(r);
    case IoControl::kControlTransfer:
        return controlTransfer(r);
    // Needs no DFU interface here; answerDfuInfo checks for it.
    case IoControl::kDfuInfo: {
        UsbAction a;
        a.kind = UsbAction::eDfuInfo;
        return a;
    }
    case IoControl::kDfuReset: {
        UsbAction a;
        a.kind = UsbAction::ePortReset;
        return a;
    }
    case IoControl::kDfuDetach:
    case IoControl::kDfuDownload:
    case IoControl::kDfuUpload:
    case IoControl::kDfuGetStatus:
    case IoControl::kDfuGetState:
    case IoControl::kDfuAbort:
        // Without a DFU interface the DFU requests are not supported.
        if (!dfu)
            return refuse(Err::kNotSupported);
        return dfuRequest(r, *dfu);
    default:
        return refuse(Err::kInvalidParameter);
    }
}

std::uint32_t IoControlTranslator::answerDfuInfo(const IoRequest& r,
                                                 const std::optional<DfuInterfaceInfo>& dfu,
                                                 std::uint32_t& bytesReturned) {
    // Zeroed first, so every refusal reports no bytes.
    bytesReturned = 0;
    if (!dfu)
        return Err::kNotSupported;
    if (!r.output || r.outputSize == 0)
        return Err::kInsufficientBuffer;
    std::uint8_t info[IoControl::kDfuInfoSize];
    dfu->toDfuInfo(info);
    // Copies as much as fits: a 4-byte buffer gets the first 4 of the 7 bytes, and success.
    bytesReturned = r.outputSize < sizeof info ? r.outputSize : sizeof info;
    std::memcpy(r.output, info, bytesReturned);
    return Err::kSuccess;
}

} // namespace Lumo::Lhl2
