#pragma once
// Turns an I/O control request into the USB action that serves it: a control
// transfer (descriptor reads, generic control transfers and the DFU 1.1 class
// requests on the DFU interface), the DFU information from the functional
// descriptor, or a port reset. Both drivers share it, so they answer every
// request the same way.
#include "hl/driver/DfuInterfaceInfo.h"
#include "hl/driver/IoRequest.h"
#include "hl/driver/UsbSetupPacket.h"

#include <optional>

namespace Lumo::Lhl2 {

struct UsbAction {
    enum eKind { eControl, eDfuInfo, ePortReset, eRefuse };
    eKind kind = eRefuse;
    UsbSetupPacket setup;
    // Host-to-device payload (setup.wLength bytes) or device-to-host target.
    const std::uint8_t* outData = nullptr;
    std::uint8_t* inData = nullptr;
    bool isDfuRequest = false;
    std::uint32_t refuseError = 0;
};

class IoControlTranslator {
public:
    // dfu: the device's DFU interface, if it has one.
    static UsbAction translate(const IoRequest& request,
                               const std::optional<DfuInterfaceInfo>& dfu);
    // Completes a DFU information request from the interface; false (and
    // the error) when the device has no DFU interface or the buffer is short.
    static std::uint32_t answerDfuInfo(const IoRequest& request,
                                       const std::optional<DfuInterfaceInfo>& dfu,
                                       std::uint32_t& bytesReturned);
};

} // namespace Lumo::Lhl2
