#include "hl/DFUDevice.h"

#include "gp/TimeScale.h"
#include "gp/Trace.h"
#include "hl/DeviceTable.h"
#include "hl/USBDeviceFactory.h"
#include "hl/USBDeviceIdentity.h"
#include "hl/driver/IoControlCodes.h"

#include <algorithm>
#include <cstring>

namespace Lumo::Lhl2 {
namespace {

using std::chrono::milliseconds;
namespace Io = IoControl;

constexpr std::uint8_t kAppIdle = 0, kDfuIdle = 2, kDnBusy = 4, kDnloadIdle = 5,
                       kManifestSync = 6, kManifest = 7, kManifestWaitReset = 8, kError = 10;

std::uint16_t baseProduct(std::uint16_t productId) { return productId & 0xFFF0; }

} // namespace

bool DFUDevice::send(std::uint32_t code, const void* input, std::uint32_t inputSize, void* output,
                     std::uint32_t outputSize, std::uint32_t* bytes) {
    return ioControl(code, input, inputSize, output, outputSize, bytes) == 0;
}

void DFUDevice::refreshDfuInfo() {
    std::uint8_t info[Io::kDfuInfoSize] = {};
    std::uint32_t bytes = 0;
    if (!send(Io::kDfuInfo, nullptr, 0, info, sizeof info, &bytes))
        return;
    m_dfuMode = info[0];
    m_attributes = info[1];
    m_detachTimeout = std::uint16_t(info[2] | info[3] << 8);
    m_transferSize = std::uint16_t(info[4] | info[5] << 8);
    m_extraInfo = bytes < Io::kDfuInfoSize ? info[0] : info[6];
}

bool DFUDevice::detach() { return send(Io::kDfuDetach, nullptr, 0, nullptr, 0); }

bool DFUDevice::abort() { return send(Io::kDfuAbort, nullptr, 0, nullptr, 0); }

bool DFUDevice::getStatus(tStatus& status) {
    return send(Io::kDfuGetStatus, nullptr, 0, &status, sizeof status);
}

bool DFUDevice::resetDevice() {
    if (isOpen() && m_dfuMode == 1)
        return true;
    return send(Io::kDfuReset, nullptr, 0, nullptr, 0);
}

bool DFUDevice::sendBlock(std::uint16_t number, const std::uint8_t* data, std::uint16_t length) {
    m_block[0] = std::uint8_t(number);
    m_block[1] = std::uint8_t(number >> 8);
    m_block[2] = std::uint8_t(length);
    m_block[3] = std::uint8_t(length >> 8);
    if (length)
        std::memcpy(m_block.data() + Io::kDownloadHeaderSize, data, length);
    return send(Io::kDfuDownload, m_block.data(), Io::kDownloadBlockSize, nullptr, 0);
}

bool DFUDevice::statusLoop(tStatus& status) {
    std::uint32_t busyMs = 0;
    for (;;) {
        if (!getStatus(status) || status.bStatus != 0)
            return false;
        switch (status.bState) {
        case kDnBusy: {
            std::uint32_t wait = std::min<std::uint32_t>(status.pollTimeout(), 1000);
            // A controller busy for good would hang the update: give up.
            busyMs += std::max<std::uint32_t>(wait, 1);
            if (busyMs > kMaxBusyMs) {
                status.bStatus = kFailed;
                return false;
            }
            if (wait)
                GP::TimeScale::sleep(milliseconds(wait));
            break;
        }
        case kDnloadIdle:
        case kManifestSync:
        case kManifest:
        case kManifestWaitReset: return true;
        default: return false;
        }
    }
}

bool DFUDevice::blockStep(std::uint16_t number, const std::uint8_t* data, std::uint16_t length,
                          tStatus& status) {
    if (!sendBlock(number, data, length) || !statusLoop(status))
        return false;
    m_confirmed.fetch_add(length, std::memory_order_release);
    return true;
}

bool DFUDevice::download(const std::uint8_t* data, std::uint32_t size, tStatus& status) {
    status = tStatus{};
    m_confirmed.store(0, std::memory_order_release);
    if (!data || size == 0) {
        status.bStatus = kNoData;
        return false;
    }
    if (m_dfuMode != 2) {
        status.bStatus = kNotInDfuMode;
        return false;
    }
    const std::uint32_t t = m_transferSize;
    if (t == 0 || t > kMaxTransferSize) {
        status.bStatus = kFailed;
        LUMO_TRACE(GP::Trace::eError, "DFUDevice", "%s: Unsupported wTransferSize (%d)\n",
                   "DFUDevice", int(t));
        return false;
    }
    const std::uint32_t full = size / t, rest = size % t;
    std::uint16_t number = 0;
    for (std::uint32_t i = 0; i < full; ++i, ++number)
        if (!blockStep(number, data + std::size_t(i) * t, std::uint16_t(t), status))
            return false;
    if (rest > 0 && !blockStep(number, data + std::size_t(full) * t, std::uint16_t(rest), status))
        return false;
    if (isManifestationTolerant()) {
        if (!sendBlock(number, nullptr, 0) || !statusLoop(status))
            return false;
    } else if (!sendBlock(number, nullptr, 0)) {
        status.bStatus = kFailed;
        return false;
    }
    return manifest(status);
}

// The reboot watcher: the rebooted controller is the one with this
// device's normal-mode product ID and serial number.
void DFUDevice::onRebootArrival(const std::string& path, std::uint8_t& state) {
    USBDeviceInfo found;
    if (!USBDeviceIdentity::read(path, USBDeviceFilter::eDescriptors, true, found))
        return;
    const USBDeviceInfo& mine = identity();
    if (found.productId != baseProduct(mine.productId) || found.serialNumber != mine.serialNumber)
        return;
    close();
    open(USBDeviceOSHandle::fromPath(path));
    state = kManifestWaitReset;
}

bool DFUDevice::manifestStep(std::uint8_t& state, tStatus& status, std::uint32_t& elapsed) {
    const bool tolerant = isManifestationTolerant();
    const std::uint32_t interval = tolerant ? 1 : 10;
    GP::TimeScale::sleep(milliseconds(interval * 1000));
    // Neither kind of controller may keep the updater waiting for ever.
    const std::uint32_t limit = kMaxBusyMs / 1000;
    if (tolerant) {
        if (!getStatus(status))
            status.bStatus = kFailed;
        else if (status.bStatus == 0)
            state = status.bState;
        // Any state but a finished one counts: a controller that keeps going
        // back to dfuMANIFEST-SYNC must not keep the loop going either.
        bool finished = state == kAppIdle || state == kDfuIdle || state == kManifestWaitReset;
        if (!finished && elapsed + interval > limit)
            status.bStatus = kFailed;
    } else if (elapsed > m_detachTimeout || elapsed > limit) {
        status.bStatus = kFailed;
    } else if (const USBDeviceFilter* f =
                   DeviceTable::findFilterByProduct(baseProduct(identity().productId), 3)) {
        USBDeviceFactory factory;
        factory.setCallbacks(
            [this, &state](const USBDeviceOSHandle& h, const USBDeviceFilter&) {
                onRebootArrival(h.path, state);
            },
            nullptr);
        factory.enumerate(*f, false);
        factory.reset();
    }
    elapsed += interval;
    return true;
}

bool DFUDevice::manifest(tStatus& status) {
    std::uint8_t state = kError;
    send(Io::kDfuGetState, nullptr, 0, &state, 1);
    std::uint32_t elapsed = 0;
    for (;;) {
        if (status.bStatus != 0)
            return false;
        switch (state) {
        case kAppIdle:
        case kManifestWaitReset:
            status.bState = state;
            status.bStatus = 0;
            return true;
        case kDfuIdle: return getStatus(status) && status.bStatus == 0;
        case kManifestSync:
            if (getStatus(status) && status.bStatus != 0)
                return false;
            state = kManifest;
            break;
        case kManifest: manifestStep(state, status, elapsed); break;
        default: status.bStatus = kFailed; break;
        }
    }
}

bool DFUDevice::waitForDfuDevice() {
    if (isOpen() && m_dfuMode == 2)
        return true;
    const USBDeviceInfo id = identity();
    const std::uint16_t base = baseProduct(id.productId);
    const USBDeviceFilter* f = DeviceTable::findFilter(id.vendorId, base, 3);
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
