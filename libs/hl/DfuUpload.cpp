#include "hl/DfuUpload.h"

#include "gp/Trace.h"
#include "hl/driver/UsbSetupPacket.h"

namespace Lumo::Lhl2 {

DfuUpload::eResult DfuUpload::run(DFUDevice& device, std::size_t maxBytes,
                                  std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (!device.canUpload())
        return eCannotUpload;
    if (device.dfuMode() != DFUDevice::eModeDfu)
        return eNotInDfuMode;
    if (!device.transferSizeSupported())
        return eFailed;
    const eResult result = blocks(device, maxBytes, bytes);
    if (result != eDone) {
        LUMO_TRACE(GP::Trace::eError, "DFUDevice", "%s: upload %s after %zu bytes\n", "DFUDevice",
                   describe(result), bytes.size());
        // Ends an upload the controller still runs (best effort: a stalled
        // one is in dfuERROR and leaves it on the next reset).
        device.abort();
        bytes.clear();
    }
    return result;
}

DfuUpload::eResult DfuUpload::blocks(DFUDevice& device, std::size_t maxBytes,
                                     std::vector<std::uint8_t>& bytes) {
    const std::uint16_t t = device.transferSize();
    for (std::uint32_t number = 0;; ++number) {
        // More blocks than a block number counts cannot be one upload.
        if (number > 0xFFFF)
            return eTooLarge;
        const std::size_t have = bytes.size();
        bytes.resize(have + t);
        std::uint32_t got = 0;
        if (!device.uploadBlock(std::uint16_t(number), bytes.data() + have, t, got))
            return eFailed;
        bytes.resize(have + got);
        if (bytes.size() > maxBytes)
            return eTooLarge;
        if (got < t)
            break;
    }
    // The short block ended the upload: the controller must say so.
    DFUDevice::tStatus status;
    if (!device.getStatus(status) || status.bStatus != Dfu::kOk || status.bState != Dfu::kDfuIdle)
        return eFailed;
    return eDone;
}

const char* DfuUpload::describe(eResult result) {
    switch (result) {
    case eDone:
        return "done";
    case eCannotUpload:
        return "cannot upload";
    case eNotInDfuMode:
        return "not in DFU mode";
    case eTooLarge:
        return "too large";
    case eFailed:
        break;
    }
    return "failed";
}

} // namespace Lumo::Lhl2
