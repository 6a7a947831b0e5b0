#include "hl/DFUDevice.h"

#include "gp/TimeScale.h"
#include "gp/Trace.h"
#include "hl/DeviceTable.h"
#include "hl/USBDeviceFactory.h"
#include "hl/USBDeviceIdentity.h"
#include "hl/driver/IoControlCodes.h"
#include "hl/driver/UsbSetupPacket.h"

#include <algorithm>
#include <boost/endian/conversion.hpp>
#include <cstring>

namespace Lumo::Lhl2 {
namespace {

using std::chrono::milliseconds;
namespace Io = IoControl;
using namespace Dfu;

std::uint16_t baseProduct(std::uint16_t productId) {
    return productId & 0xFFF0;
}

} // namespace

struct DFUDevice::tManifestation {
    std::uint8_t state = kError;
    bool rebooting = false; // off the bus (or reset) to boot the new firmware
    bool rebooted = false;  // found again in runtime mode and reopened
    milliseconds polled{0};
    milliseconds searched{0};
};

bool DFUDevice::isManifestationTolerant() const {
    return (m_attributes & kManifestationTolerant) != 0;
}

bool DFUDevice::willDetach() const {
    return (m_attributes & kWillDetach) != 0;
}

bool DFUDevice::canUpload() const {
    return (m_attributes & kCanUpload) != 0;
}

bool DFUDevice::transferSizeSupported() const {
    if (m_transferSize > kMaxTransferSize)
        return false;
    return m_transferSize != 0 || m_dfuMode == eModeRuntime;
}

bool DFUDevice::send(std::uint32_t code, const void* input, std::uint32_t inputSize, void* output,
                     std::uint32_t outputSize, std::uint32_t* bytes) {
    return ioControl(code, input, inputSize, output, outputSize, bytes) == 0;
}

// DFU 1.1 fixes the length of an answer (GET_STATUS 6 bytes, GET_STATE 1).
// Any other length fails like a failed request, and nothing of it is taken:
// a record left as the previous answer, or half overwritten, would read as
// an acknowledgement of a block the controller never confirmed.
bool DFUDevice::ask(std::uint32_t code, const char* name, void* answer, std::uint32_t size) {
    std::uint32_t bytes = 0;
    if (!send(code, nullptr, 0, answer, size, &bytes))
        return false;
    if (bytes == size)
        return true;
    LUMO_TRACE(GP::Trace::eError, "DFUDevice", "%s: %s answered %u of %u bytes\n", "DFUDevice",
               name, unsigned(bytes), unsigned(size));
    return false;
}

bool DFUDevice::sendReset() {
    return send(Io::kDfuReset, nullptr, 0, nullptr, 0);
}

void DFUDevice::refreshDfuInfo() {
    std::uint8_t info[Io::kDfuInfoSize] = {};
    std::uint32_t bytes = 0;
    if (!send(Io::kDfuInfo, nullptr, 0, info, sizeof info, &bytes))
        return;
    m_dfuMode = info[0];
    m_attributes = info[1];
    m_detachTimeout = boost::endian::load_little_u16(info + 2);
    m_transferSize = boost::endian::load_little_u16(info + 4);
    m_extraInfo = bytes < Io::kDfuInfoSize ? info[0] : info[6];
}

// DFU 1.1: a controller without bitWillDetach stays on the bus after DETACH
// until the host resets it, which must happen within wDetachTimeOut; at once
// is within.
bool DFUDevice::detach() {
    if (!send(Io::kDfuDetach, nullptr, 0, nullptr, 0))
        return false;
    return willDetach() || sendReset();
}

bool DFUDevice::abort() {
    return send(Io::kDfuAbort, nullptr, 0, nullptr, 0);
}

bool DFUDevice::getStatus(tStatus& status) {
    tStatus answer;
    if (!ask(Io::kDfuGetStatus, "GET_STATUS", &answer, sizeof answer))
        return false;
    status = answer;
    return true;
}

bool DFUDevice::getState(std::uint8_t& state) {
    std::uint8_t answer = 0;
    if (!ask(Io::kDfuGetState, "GET_STATE", &answer, 1))
        return false;
    state = answer;
    return true;
}

bool DFUDevice::resetDevice() {
    if (isOpen() && m_dfuMode == eModeRuntime)
        return true;
    return sendReset();
}

bool DFUDevice::uploadBlock(std::uint16_t number, std::uint8_t* data, std::uint16_t size,
                            std::uint32_t& bytes) {
    std::uint8_t request[Io::kUploadRequestSize];
    boost::endian::store_little_u16(request, number);
    bytes = 0;
    return send(Io::kDfuUpload, request, sizeof request, data, size, &bytes) && bytes <= size;
}

bool DFUDevice::sendBlock(std::uint16_t number, const std::uint8_t* data, std::uint16_t length) {
    std::uint8_t* b = block();
    boost::endian::store_little_u16(b, number);
    boost::endian::store_little_u16(b + 2, length);
    if (length)
        std::memcpy(b + Io::kDownloadHeaderSize, data, length);
    return send(Io::kDfuDownload, b, Io::kDownloadBlockSize, nullptr, 0);
}

// Polls the controller after a block until it has taken it. The controller
// says how long to wait before the next poll (bwPollTimeout: erasing flash
// takes seconds); the host waits that long, within the bounds.
bool DFUDevice::statusLoop(tStatus& status, eLoop loop) {
    milliseconds busy{0};
    for (;;) {
        if (!getStatus(status) || status.bStatus != 0)
            return false;
        switch (status.bState) {
        case kDnBusy: {
            const milliseconds wait{status.pollTimeout()};
            // A controller busy for good would hang the update: give up,
            // before a wait that would pass a bound.
            busy += std::max(wait, milliseconds(1));
            m_downloadBusy += std::max(wait, milliseconds(1));
            if (busy > kMaxBusyPerBlock || m_downloadBusy > kMaxBusyPerDownload) {
                status.bStatus = kFailed;
                return false;
            }
            if (wait.count())
                GP::TimeScale::sleep(wait);
            break;
        }
        case kDnloadIdle:
            return loop == eAfterDataBlock;
        // A controller that reports manifestation after a data block took
        // that block for the end of the image: the download has failed.
        case kManifestSync:
        case kManifest:
        case kManifestWaitReset:
            return loop == eAfterEndOfData;
        default:
            return false;
        }
    }
}

bool DFUDevice::blockStep(std::uint16_t number, const std::uint8_t* data, std::uint16_t length,
                          tStatus& status) {
    if (!sendBlock(number, data, length) || !statusLoop(status, eAfterDataBlock))
        return false;
    m_confirmed.fetch_add(length, std::memory_order_release);
    return true;
}

bool DFUDevice::download(const std::uint8_t* data, std::uint32_t size, tStatus& status) {
    status = tStatus{};
    m_confirmed.store(0, std::memory_order_release);
    m_manifesting.store(false, std::memory_order_release);
    bool ok = downloadBlocks(data, size, status);
    // A failed request or an unexpected state says nothing in bStatus by
    // itself; the caller must never read a failure as "status OK".
    if (!ok && status.bStatus == 0)
        status.bStatus = kFailed;
    return ok;
}

bool DFUDevice::downloadBlocks(const std::uint8_t* data, std::uint32_t size, tStatus& status) {
    if (!data || size == 0) {
        status.bStatus = kNoData;
        return false;
    }
    if (m_dfuMode != eModeDfu) {
        status.bStatus = kNotInDfuMode;
        return false;
    }
    const std::uint32_t t = m_transferSize;
    if (!transferSizeSupported()) {
        status.bStatus = kFailed;
        LUMO_TRACE(GP::Trace::eError, "DFUDevice", "%s: Unsupported wTransferSize (%d)\n",
                   "DFUDevice", int(t));
        return false;
    }
    m_downloadBusy = milliseconds(0);
    const std::uint32_t full = size / t, rest = size % t;
    std::uint16_t number = 0;
    for (std::uint32_t i = 0; i < full; ++i, ++number)
        if (!blockStep(number, data + std::size_t(i) * t, std::uint16_t(t), status))
            return false;
    if (rest > 0 && !blockStep(number, data + std::size_t(full) * t, std::uint16_t(rest), status))
        return false;
    if (!sendBlock(number, nullptr, 0)) {
        if (!isManifestationTolerant())
            status.bStatus = kFailed;
        return false;
    }
    m_manifesting.store(true, std::memory_order_release);
    if (isManifestationTolerant() && !statusLoop(status, eAfterEndOfData))
        return false;
    return manifest(status);
}

// The reboot watcher: the rebooted controller is the one with this
// device's normal-mode product ID and serial number.
void DFUDevice::onRebootArrival(const std::string& path, tManifestation& m) {
    USBDeviceInfo found;
    if (!USBDeviceIdentity::read(path, USBDeviceFilter::eDescriptors, true, found))
        return;
    const USBDeviceInfo& mine = identity();
    if (found.productId != baseProduct(mine.productId) || found.serialNumber != mine.serialNumber)
        return;
    close();
    open(USBDeviceOSHandle::fromPath(path));
    m.rebooted = true;
}

// After the zero-length block the controller is in dfuMANIFEST-SYNC; its
// status answer moves it on. No answer counts as dfuMANIFEST.
void DFUDevice::manifestSync(tManifestation& m, tStatus& status) {
    if (!getStatus(status)) {
        status.bStatus = 0;
        m.state = kManifest;
        return;
    }
    if (status.bStatus == 0)
        m.state = status.bState == kManifestSync ? kManifest : status.bState;
}

// A tolerant controller stays on the bus; it is asked once a second (or
// after the longer bwPollTimeout it asked for) until it reports a finished
// state.
void DFUDevice::pollTolerant(tManifestation& m, tStatus& status) {
    const milliseconds interval = std::max(milliseconds(1000), milliseconds(status.pollTimeout()));
    m.polled += interval;
    if (m.polled > kMaxBusyPerBlock) {
        status.bStatus = kFailed;
        return;
    }
    GP::TimeScale::sleep(interval);
    if (!getStatus(status))
        status.bStatus = kFailed;
    else if (status.bStatus == 0)
        m.state = status.bState;
}

// A controller that is not tolerant manifests, then either reboots by
// itself (it stops answering) or reports dfuMANIFEST-WAIT-RESET and waits for
// the host's reset. It is polled at its own pace until one of the two.
void DFUDevice::pollRebooting(tManifestation& m, tStatus& status) {
    const milliseconds wait{status.pollTimeout()};
    m.polled += std::max(wait, milliseconds(1));
    if (m.polled > kMaxBusyPerBlock) {
        status.bStatus = kFailed;
        return;
    }
    if (wait.count())
        GP::TimeScale::sleep(wait);
    if (!getStatus(status)) {
        status.bStatus = 0;
        m.rebooting = true;
        return;
    }
    if (status.bStatus == 0)
        m.state = status.bState;
}

// Searches for the controller under its normal-mode product ID, once per
// interval, until wDetachTimeOut milliseconds have passed since the first
// search (the vendor ID is not compared).
void DFUDevice::searchRebooted(tManifestation& m, tStatus& status) {
    GP::TimeScale::sleep(kRebootSearchInterval);
    if (m.searched > milliseconds(m_detachTimeout)) {
        status.bStatus = kFailed;
        return;
    }
    if (const USBDeviceFilter* f = DeviceTable::findFilterByProduct(
            baseProduct(identity().productId), USBDeviceFilter::eDriverDescriptors)) {
        USBDeviceFactory factory;
        factory.setCallbacks([this, &m](const USBDeviceOSHandle& h,
                                        const USBDeviceFilter&) { onRebootArrival(h.path, m); },
                             nullptr);
        factory.enumerate(*f, false);
        factory.reset();
    }
    m.searched += kRebootSearchInterval;
}

bool DFUDevice::manifest(tStatus& status) {
    tManifestation m;
    // A failed request (or an answer of the wrong length) leaves dfuERROR.
    getState(m.state);
    for (;;) {
        if (status.bStatus != 0)
            return false;
        if (m.rebooted) {
            status.bState = kManifestWaitReset;
            return true;
        }
        if (m.rebooting) {
            searchRebooted(m, status);
            continue;
        }
        switch (m.state) {
        case kAppIdle:
            status.bState = m.state;
            return true;
        case kManifestWaitReset:
            if (isManifestationTolerant()) {
                status.bState = m.state;
                return true;
            }
            // It has manifested and boots the new firmware on the host's
            // USB reset; then it is found again like one that reboots alone.
            sendReset();
            m.rebooting = true;
            break;
        case kDfuIdle:
            return getStatus(status) && status.bStatus == 0;
        case kManifestSync:
            manifestSync(m, status);
            break;
        case kManifest:
            if (isManifestationTolerant())
                pollTolerant(m, status);
            else
                pollRebooting(m, status);
            break;
        default:
            status.bStatus = kFailed;
            break;
        }
    }
}

bool DFUDevice::waitForDfuDevice() {
    if (isOpen() && m_dfuMode == eModeDfu)
        return true;
    const USBDeviceInfo id = identity();
    const std::uint16_t base = baseProduct(id.productId);
    const USBDeviceFilter* f =
        DeviceTable::findFilter(id.vendorId, base, USBDeviceFilter::eDriverDescriptors);
    if (!f)
        return false;
    if (isOpen()) {
        close();
        GP::TimeScale::sleep(milliseconds(5000));
    }
    USBDeviceFilter dfuFilter = *f;
    dfuFilter.productId = std::uint16_t((base & 0xFFF2) | 2);
    USBDeviceFactory factory;
    factory.setCallbacks(
        [this, &id](const USBDeviceOSHandle& h, const USBDeviceFilter& filter) {
            if (isOpen())
                return;
            USBDeviceInfo found;
            if (id.serialNumber.empty() ||
                (USBDeviceIdentity::read(h.path, filter.kind, true, found) &&
                 found.serialNumber == id.serialNumber))
                open(h);
        },
        nullptr);
    for (int i = 0; i < 15; ++i) {
        GP::TimeScale::sleep(milliseconds(1000));
        factory.enumerate(dfuFilter, false);
        factory.reset();
        if (isOpen())
            return true;
    }
    return false;
}

} // namespace Lumo::Lhl2
