/*
 * Walks a configuration descriptor as a chain of length-prefixed descriptors to find the first DFU
 * interface and its functional descriptor, or to find any HID interface. The found values are then
 * packed into the 7-byte DFU information answer.
 */
#include "hl/driver/DfuInterfaceInfo.h"

#include "hl/driver/UsbSetupPacket.h"

#include <boost/endian/conversion.hpp>

namespace Lumo::Lhl2 {
namespace {

using boost::endian::load_little_u16;

// Calls visit(descriptor) for each well-formed descriptor; stops at a
// malformed length.
template <typename Visit> void eachDescriptor(std::span<const std::uint8_t> bytes, Visit visit) {
    // Each descriptor starts with its length byte and type byte, so at least 2 bytes must remain.
    std::size_t at = 0;
    while (at + 2 <= bytes.size()) {
        std::uint8_t length = bytes[at];
        // A length under 2 would never advance, and one past the end would read beyond the buffer;
        // both end the walk.
        if (length < 2 || at + length > bytes.size())
            return;
        if (!visit(bytes.subspan(at, length)))
            return;
        at += length;
    }
}

} // namespace

void DfuInterfaceInfo::toDfuInfo(std::uint8_t out[7]) const {
    // 16-bit fields are written little-endian: a detach timeout of 0x01F4 gives out[2] = 0xF4 and
    // out[3] = 0x01.
    out[0] = protocol;
    out[1] = attributes;
    out[2] = std::uint8_t(detachTimeout);
    out[3] = std::uint8_t(detachTimeout >> 8);
    out[4] = std::uint8_t(transferSize);
    out[5] = std::uint8_t(transferSize >> 8);
    out[6] = interfaceNumber;
}

std::optional<DfuInterfaceInfo> DfuInterfaceInfo::parse(std::span<const std::uint8_t> config) {
    std::optional<DfuInterfaceInfo> found;
    bool inDfu = false;
    eachDescriptor(config, [&](std::span<const std::uint8_t> d) {
        // Interface descriptor: byte 2 is the interface number, 5 the class, 6 the subclass, 7 the
        // protocol.
        if (d[1] == Usb::kDescriptorInterface && d.size() >= 9) {
            // Reset at each interface, so a functional descriptor after a later non-DFU interface
            // is not taken.
            inDfu = d[5] == Dfu::kInterfaceClass && d[6] == Dfu::kInterfaceSubClass;
            // Only the first DFU interface is kept; its attributes stay zero if no functional
            // descriptor follows.
            if (inDfu && !found) {
                found = DfuInterfaceInfo{};
                found->interfaceNumber = d[2];
                found->protocol = d[7];
            }
        } else if (inDfu && found && d[1] == Usb::kDescriptorDfuFunctional && d.size() >= 7) {
            found->attributes = d[2];
            found->detachTimeout = load_little_u16(&d[3]);
            found->transferSize = load_little_u16(&d[5]);
            // A 7-byte functional descriptor has no version field, so 0x0100 is assumed.
            found->dfuVersion = d.size() >= 9 ? load_little_u16(&d[7]) : 0x0100;
            return false;
        }
        return true;
    });
    return found;
}

bool DfuInterfaceInfo::hasHidInterface(std::span<const std::uint8_t> config) {
    bool hid = false;
    eachDescriptor(config, [&](std::span<const std::uint8_t> d) {
        // Class 0x03 is HID; returning false once found ends the walk.
        if (d[1] == Usb::kDescriptorInterface && d.size() >= 9 && d[5] == 0x03)
            hid = true;
        return !hid;
    });
    return hid;
}

} // namespace Lumo::Lhl2
