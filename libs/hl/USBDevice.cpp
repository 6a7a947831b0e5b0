/*
 * Implements the USB channel over its platform part. Open and close track the path and the open
 * state, and every request, control transfers included, goes through ioControl, which records its
 * result for lastError.
 */
#include "hl/USBDevice.h"

#include "gp/ErrorCodes.h"
#include "hl/USBDeviceOSImpl.h"
#include "hl/driver/IoControlCodes.h"

#include <cstring>
#include <new>
#include <vector>

namespace Lumo::Lhl2 {

USBDevice::USBDevice() : m_impl(std::make_unique<OSImpl>(*this)) {}

USBDevice::~USBDevice() = default;

bool USBDevice::open(const USBDeviceOSHandle& handle) {
    // The platform part lets go of a previous handle first, so a failed open
    // leaves the channel closed (path and identity stay as they were).
    if (!m_impl->open(handle.path)) {
        m_isOpen = false;
        return false;
    }
    m_isOpen = true;
    m_path = handle.path;
    // The open counts as successful whatever reading the identity gives; onOpened runs only after
    // the path and identity are set.
    m_impl->readIdentity(m_identity);
    onOpened();
    return true;
}

void USBDevice::close() {
    m_path.clear();
    m_isOpen = false;
    m_impl->close();
}

std::uint32_t USBDevice::controlTransfer(tSetup& setup) {
    setup.transferred = 0;
    std::uint8_t block[IoControl::kControlBlockSize] = {};
    // Packs the setup packet into the driver's control block: byte 0 the direction bit, bytes 1–4
    // the type (bits 5–6), bytes 5–8 the recipient (bits 0–1), byte 9 the request, then wValue,
    // wIndex and wLength. For example 0xC1 gives direction 1, type 2, recipient 1.
    std::uint32_t type = (setup.bmRequestType >> 5) & 3, recipient = setup.bmRequestType & 3;
    block[0] = setup.bmRequestType >> 7;
    std::memcpy(block + 1, &type, 4);
    std::memcpy(block + 5, &recipient, 4);
    block[9] = setup.bRequest;
    std::memcpy(block + 10, &setup.wValue, 2);
    std::memcpy(block + 12, &setup.wIndex, 2);
    std::memcpy(block + 14, &setup.wLength, 2);
    // Without data only the block is sent. A device-to-host transfer reads into setup.data and is
    // the only case that sets transferred.
    if (!setup.data || setup.wLength == 0)
        return ioControl(IoControl::kControlTransfer, block, sizeof block, nullptr, 0, nullptr);
    if (setup.bmRequestType & 0x80)
        return ioControl(IoControl::kControlTransfer, block, sizeof block, setup.data,
                         setup.wLength, &setup.transferred);
    // Host-to-device data goes after the block in one input buffer. An allocation failure returns
    // before ioControl is called, so lastError keeps its previous value.
    std::vector<std::uint8_t> combined;
    try {
        combined.resize(sizeof block + setup.wLength);
    } catch (const std::bad_alloc&) {
        return GP::Err::kOutOfMemory;
    }
    std::memcpy(combined.data(), block, sizeof block);
    std::memcpy(combined.data() + sizeof block, setup.data, setup.wLength);
    return ioControl(IoControl::kControlTransfer, combined.data(), std::uint32_t(combined.size()),
                     nullptr, 0, nullptr);
}

std::uint32_t USBDevice::ioControl(std::uint32_t code, const void* input, std::uint32_t inputSize,
                                   void* output, std::uint32_t outputSize,
                                   std::uint32_t* bytesReturned, std::uint32_t timeoutMs,
                                   const GP::WaitEvent* cancel) {
    const std::uint32_t error = m_impl->ioControl(code, input, inputSize, output, outputSize,
                                                  bytesReturned, timeoutMs, cancel);
    m_lastError.store(error, std::memory_order_release);
    return error;
}

} // namespace Lumo::Lhl2
