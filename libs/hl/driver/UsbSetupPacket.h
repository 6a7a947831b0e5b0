#pragma once
// The 8-byte USB setup packet of a control transfer, and the request numbers
// of the standard and DFU 1.1 class requests the drivers send.
#include <cstdint>

namespace Lumo::Lhl2 {

struct UsbSetupPacket {
    std::uint8_t bmRequestType = 0;
    std::uint8_t bRequest = 0;
    std::uint16_t wValue = 0;
    std::uint16_t wIndex = 0;
    std::uint16_t wLength = 0;

    bool deviceToHost() const { return (bmRequestType & 0x80) != 0; }
};

namespace Usb {
inline constexpr std::uint8_t kGetDescriptor = 6;
inline constexpr std::uint8_t kDescriptorDevice = 1;
inline constexpr std::uint8_t kDescriptorConfiguration = 2;
inline constexpr std::uint8_t kDescriptorString = 3;
inline constexpr std::uint8_t kDescriptorInterface = 4;
inline constexpr std::uint8_t kDescriptorDfuFunctional = 0x21;
inline constexpr std::uint8_t kDescriptorHid = 0x21;
// bmRequestType of a class request to an interface, host to device / back.
inline constexpr std::uint8_t kClassInterfaceOut = 0x21;
inline constexpr std::uint8_t kClassInterfaceIn = 0xA1;
inline constexpr std::uint8_t kStandardDeviceIn = 0x80;
} // namespace Usb

namespace Dfu {
inline constexpr std::uint8_t kDetach = 0;
inline constexpr std::uint8_t kDnload = 1;
inline constexpr std::uint8_t kUpload = 2;
inline constexpr std::uint8_t kGetStatus = 3;
inline constexpr std::uint8_t kClrStatus = 4;
inline constexpr std::uint8_t kGetState = 5;
inline constexpr std::uint8_t kAbort = 6;

inline constexpr std::uint8_t kInterfaceClass = 0xFE;
inline constexpr std::uint8_t kInterfaceSubClass = 0x01;
inline constexpr std::uint8_t kProtocolRuntime = 1;
inline constexpr std::uint8_t kProtocolDfuMode = 2;

// bmAttributes bits of the DFU functional descriptor.
inline constexpr std::uint8_t kCanDownload = 0x01;
inline constexpr std::uint8_t kCanUpload = 0x02;
inline constexpr std::uint8_t kManifestationTolerant = 0x04;
inline constexpr std::uint8_t kWillDetach = 0x08;

// States.
inline constexpr std::uint8_t kAppIdle = 0, kAppDetach = 1, kDfuIdle = 2, kDnloadSync = 3,
                              kDnBusy = 4, kDnloadIdle = 5, kManifestSync = 6, kManifest = 7,
                              kManifestWaitReset = 8, kUploadIdle = 9, kError = 10;
// Status codes.
inline constexpr std::uint8_t kOk = 0x00, kErrTarget = 0x01, kErrFile = 0x02, kErrWrite = 0x03,
                              kErrErase = 0x04, kErrCheckErased = 0x05, kErrProg = 0x06,
                              kErrVerify = 0x07, kErrAddress = 0x08, kErrNotDone = 0x09,
                              kErrFirmware = 0x0A, kErrVendor = 0x0B, kErrUsbReset = 0x0C,
                              kErrPowerOnReset = 0x0D, kErrUnknown = 0x0E, kErrStalledPkt = 0x0F;
} // namespace Dfu

} // namespace Lumo::Lhl2
