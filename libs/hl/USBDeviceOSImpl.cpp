/*
 * Carries a channel's I/O control requests to the driver handle opened from the registry and waits
 * for each one. Every calling thread gets its own IoRequest record, kept in a map keyed by thread
 * id under a readers-writer lock and found quickly through a one-entry thread-local cache. A
 * request that does not complete in time, or is cancelled, is cancelled at the driver. If the
 * driver then still holds the record past the close limit, the record is handed to
 * AbandonedObjects and a fresh one is made on the thread's next request.
 */
#include "hl/USBDeviceOSImpl.h"

#include "gp/ErrorCodes.h"
#include "gp/TimeScale.h"
#include "gp/Trace.h"
#include "gp/WaitEvent.h"
#include "hl/USBDeviceIdentity.h"
#include "hl/driver/AbandonedObjects.h"
#include "hl/driver/DriverRegistry.h"
#include "hl/driver/IoControlCodes.h"

#include <atomic>
#include <mutex>

namespace Lumo::Lhl2 {

namespace Err = GP::Err;

namespace {

// Ids start at 1, so the empty cache (channel 0) never matches a real channel.
std::atomic<std::uint64_t> g_nextChannelId{1};

// The record the calling thread used last, by channel id. Ids are never
// reused and a channel's records live as long as the channel, so a hit is
// always the thread's own live record; the locked map stays the truth.
struct tRecordCache {
    std::uint64_t channel = 0;
    IoRequest* record = nullptr;
};
thread_local tRecordCache t_lastRecord;

} // namespace

// Each channel takes the next id, so no two channels in the process share one.
USBDevice::OSImpl::OSImpl(USBDevice& owner) : m_owner(owner), m_id(g_nextChannelId.fetch_add(1)) {}

USBDevice::OSImpl::~OSImpl() {
    close();
}

bool USBDevice::OSImpl::open(const std::string& path) {
    // Releases any previous handle first; on failure m_path stays empty and the driver's error
    // code is dropped.
    close();
    std::uint32_t error = 0;
    m_handle = DriverRegistry::instance().open(path, error);
    if (!m_handle)
        return false;
    m_path = path;
    return true;
}

void USBDevice::OSImpl::close() {
    m_handle.reset();
    m_path.clear();
}

bool USBDevice::OSImpl::readIdentity(USBDeviceInfo& info) {
    if (m_handle && USBDeviceIdentity::readDescriptors(*m_handle, true, info))
        return true;
    // Reached with no handle or a failed read: the identity is then taken from the path, and false
    // tells the caller so.
    USBDeviceIdentity::parsePath(m_path, info);
    return false;
}

IoRequest& USBDevice::OSImpl::threadRecord() {
    // Fast path: a hit needs no lock. A thread that alternates between two channels misses on
    // every switch and goes through the map.
    if (t_lastRecord.channel == m_id)
        return *t_lastRecord.record;
    const auto me = std::this_thread::get_id();
    IoRequest* record = nullptr;
    {
        std::shared_lock lock(m_recordsLock);
        auto it = m_records.find(me);
        if (it != m_records.end())
            record = it->second.get();
    }
    // Inserting takes the exclusive lock. The slot is filled only if still empty; the record lives
    // in its own allocation, so its address survives a rehash of the map.
    if (!record) {
        std::unique_lock lock(m_recordsLock);
        auto& slot = m_records[me];
        if (!slot)
            slot = std::make_unique<IoRequest>();
        record = slot.get();
    }
    t_lastRecord = {m_id, record};
    return *record;
}

// After a time-out or a cancel: the driver ends the request before its
// cancel returns, so its buffers and the record can be reused. A driver that
// breaks that promise gets a bounded wait, then loses the record for good
// (the request fails either way).
std::uint32_t USBDevice::OSImpl::endRequest(IoRequest& request, std::uint32_t result) {
    // A cancel error is only traced; the wait below still decides whether the record can be kept.
    if (std::uint32_t e = m_handle->cancel(request))
        LUMO_TRACE(GP::Trace::eTrace, "USBDevice",
                   "%s: the driver could not cancel the request (error %lu)\n", "USBDevice",
                   static_cast<unsigned long>(e));
    // Waits up to the scaled close limit, but at least the handle's answer floor.
    if (!request.completion().waitFor(DriverHandle::closeLimit(m_handle->answerFloor()))) {
        LUMO_TRACE(GP::Trace::eError, "USBDevice",
                   "%s: the driver kept a cancelled request for %lld ms; its record is dropped\n",
                   "USBDevice",
                   static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              DriverHandle::closeLimit(m_handle->answerFloor()))
                                              .count()));
        abandonRecord(request);
    }
    return result;
}

void USBDevice::OSImpl::abandonRecord(IoRequest& request) {
    std::unique_lock lock(m_recordsLock);
    auto it = m_records.find(std::this_thread::get_id());
    if (it != m_records.end() && it->second.get() == &request) {
        AbandonedObjects::keep(std::move(it->second));
        m_records.erase(it);
    }
    // Cleared even when the record was not found, so the thread's next request looks the map up
    // again and gets a new record.
    t_lastRecord = {};
}

std::uint32_t USBDevice::OSImpl::ioControl(std::uint32_t code, const void* input,
                                           std::uint32_t inputSize, void* output,
                                           std::uint32_t outputSize, std::uint32_t* bytesReturned,
                                           std::uint32_t timeoutMs, const GP::WaitEvent* cancel) {
    // Without an open handle the request is refused before a record is touched.
    if (!m_handle)
        return Err::kInvalidHandle;
    // A zero timeout means the default of 500 ms.
    const std::uint32_t timeout = timeoutMs ? timeoutMs : kDefaultTimeoutMs;
    IoRequest& request = threadRecord();
    // Clears the outcome of the thread's previous request on this record before the new one is
    // filled in.
    request.reset();
    request.code = code;
    request.input = input;
    request.inputSize = inputSize;
    request.output = output;
    request.outputSize = outputSize;
    std::uint32_t e = m_handle->submit(request);
    if (e == Err::kSuccess) {
        if (bytesReturned)
            *bytesReturned = request.bytesReturned();
        return Err::kSuccess;
    }
    // A general failure counts as success only for kNeverSent; for every other code it is passed
    // on.
    if (e == Err::kGenFailure)
        return code == IoControl::kNeverSent ? Err::kSuccess : Err::kGenFailure;
    // Any other immediate error is returned as is; only a pending request is waited for.
    if (e != Err::kIoPending)
        return e;
    // The wait is the scaled timeout raised to the answer floor: if the scale shrinks 500 ms below
    // 250 ms, the wait is 250 ms.
    int which = GP::WaitEvent::waitAny(
        {&request.completion(), cancel},
        DriverHandle::answerWait(std::chrono::milliseconds(timeout), m_handle->answerFloor()));
    // Index 0 is the completion; its error and byte count come from the record.
    if (which == 0) {
        if (bytesReturned)
            *bytesReturned = request.bytesReturned();
        return request.error();
    }
    // Index 1 is the caller's cancel event; anything else is the time-out.
    if (which == 1)
        return endRequest(request, Err::kCancelled);
    LUMO_TRACE(GP::Trace::eTrace, "USBDevice", "%s: deviceIoControl timed out after %d ms)\n",
               "USBDevice", static_cast<int>(timeout));
    return endRequest(request, Err::kWaitTimeout);
}

} // namespace Lumo::Lhl2
