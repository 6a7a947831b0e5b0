#pragma once
// Reading a device's identity: from its USB descriptors (device descriptor
// and string descriptors, through the driver), from its HID attributes, or
// from the vid/pid/rev tags of its device interface path.
#include "hl/USBDeviceFilter.h"
#include "hl/USBDeviceInfo.h"
#include "hl/driver/DriverHandle.h"

#include <cstdint>
#include <string>

namespace Lumo::Lhl2 {

class USBDeviceIdentity {
public:
    // By the filter kind: eDescriptorsOrPath and eComparedDescriptorsOrPath
    // the descriptors, else the path (a parsed identity fails when strings
    // are wanted); eDescriptors and eDriverDescriptors the descriptors only;
    // eHidAttributes the HID attributes; other values fail. Opens and closes
    // the path.
    static bool read(const std::string& path, USBDeviceFilter::eKind kind, bool withStrings,
                     USBDeviceInfo& info);
    // Device descriptor, and the product, manufacturer and serial-number
    // strings when asked for (a string that cannot be read is empty).
    static bool readDescriptors(DriverHandle& handle, bool withStrings, USBDeviceInfo& info);
    static bool readHidAttributes(DriverHandle& handle, bool withStrings, USBDeviceInfo& info);
    // The "#vid_", "&pid_" and "&rev_" tags; a missing tag or one too close
    // to the end gives 0. Leaves the strings alone.
    static void parsePath(const std::string& path, USBDeviceInfo& info);
    // The text of a USB string descriptor of `bytes` bytes: (L - 2) / 2
    // characters, stopping at a NUL, unpaired surrogates dropped.
    static std::string stringFromDescriptor(const std::uint8_t* descriptor, std::uint32_t bytes);
    // A request answered synchronously, as descriptor reads are.
    static std::uint32_t syncRequest(DriverHandle& handle, std::uint32_t code, const void* input,
                                     std::uint32_t inputSize, void* output,
                                     std::uint32_t outputSize, std::uint32_t& bytesReturned);
};

} // namespace Lumo::Lhl2
