#pragma once
// An open channel to one USB device through its driver: it opens the device
// interface path found by the enumeration, reads the device's identity, and
// issues I/O control requests with a time-out (500 ms unless given) and
// cancellation. Several threads may issue requests at once; each waits on
// its own completion record. Opening and closing are not synchronised with
// requests in flight: callers keep them apart.
#include "hl/USBDeviceInfo.h"
#include "hl/USBDeviceOSHandle.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Lumo::GP {
class WaitEvent;
}

namespace Lumo::Lhl2 {

class USBDevice {
public:
    // A control transfer: the USB setup packet, the data and, set by the
    // transfer, the number of bytes that went from the device to the host.
    struct tSetup {
        std::uint8_t bmRequestType = 0;
        std::uint8_t bRequest = 0;
        std::uint16_t wValue = 0;
        std::uint16_t wIndex = 0;
        std::uint16_t wLength = 0;
        void* data = nullptr;
        std::uint32_t transferred = 0;
    };

    class OSImpl;

    USBDevice();
    virtual ~USBDevice();
    USBDevice(const USBDevice&) = delete;
    USBDevice& operator=(const USBDevice&) = delete;

    // Releases a previous handle first. On failure path and identity stay.
    bool open(const USBDeviceOSHandle& handle);
    // Clears the path and closes the handle; the identity stays.
    virtual void close();
    virtual std::uint32_t controlTransfer(tSetup& setup);

    bool isOpen() const { return m_isOpen; }
    const std::string& path() const { return m_path; }
    const USBDeviceInfo& identity() const { return m_identity; }

    // The I/O control primitive: 0 on success, else the error code (258
    // after the time-out, 1223 when the cancel event came first). A time-out
    // of 0 means 500 ms; time-outs follow the process time scale, down to
    // DriverHandle::kAnswerFloor.
    std::uint32_t ioControl(std::uint32_t code, const void* input, std::uint32_t inputSize,
                            void* output, std::uint32_t outputSize, std::uint32_t* bytesReturned,
                            std::uint32_t timeoutMs = 0, const GP::WaitEvent* cancel = nullptr);
    // The error code of the last I/O control request (0 after a success),
    // so that a caller can tell why an operation of several requests failed
    // (170, busy: another program has claimed the interface).
    std::uint32_t lastError() const { return m_lastError.load(std::memory_order_acquire); }

protected:
    // Called at the end of a successful open.
    virtual void onOpened() {}

private:
    std::unique_ptr<OSImpl> m_impl;
    bool m_isOpen = false;
    std::string m_path;
    USBDeviceInfo m_identity;
    std::atomic<std::uint32_t> m_lastError{0};
};

} // namespace Lumo::Lhl2
