#pragma once
// The platform part of a USBDevice: the driver handle and the per-thread
// completion records, guarded by a readers-writer lock.
#include "hl/USBDevice.h"
#include "hl/driver/DriverHandle.h"

#include <shared_mutex>
#include <thread>
#include <unordered_map>

namespace Lumo::Lhl2 {

class USBDevice::OSImpl {
public:
    static constexpr std::uint32_t kDefaultTimeoutMs = 500;

    explicit OSImpl(USBDevice& owner);
    virtual ~OSImpl();

    virtual bool open(const std::string& path);
    virtual void close();
    // Descriptors through the open handle; the path when they fail.
    virtual bool readIdentity(USBDeviceInfo& info);

    std::uint32_t ioControl(std::uint32_t code, const void* input, std::uint32_t inputSize,
                            void* output, std::uint32_t outputSize, std::uint32_t* bytesReturned,
                            std::uint32_t timeoutMs, const GP::WaitEvent* cancel);

private:
    IoRequest& threadRecord();
    std::uint32_t endRequest(IoRequest& request, std::uint32_t result);
    // Takes a record the driver did not release out of use for good.
    void abandonRecord(IoRequest& request);

    USBDevice& m_owner;
    // Distinguishes channels for the calling thread's one-entry record cache.
    const std::uint64_t m_id;
    std::unique_ptr<DriverHandle> m_handle;
    std::string m_path;
    std::shared_mutex m_recordsLock;
    std::unordered_map<std::thread::id, std::unique_ptr<IoRequest>> m_records;
};

} // namespace Lumo::Lhl2
