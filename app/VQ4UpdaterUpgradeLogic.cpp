/*
 * Drives a controller update. scanForDevice opens a matching device, enterDfuMode or findDfuDevice
 * brings it into DFU mode, and startUpdate runs runUpdate on a worker thread. The worker downloads
 * the image, resets the device and reports through an atomic result. m_workerActive is set before
 * the worker starts and cleared when it ends, and most public calls return early while it is set,
 * so they leave m_device alone during a download. isUpdateRunning and stopUpdate wait for the
 * worker with a scaled timeout and throw if called on the worker itself.
 */
#include "VQ4UpdaterUpgradeLogic.h"

#include "gp/TimeScale.h"
#include "gp/Trace.h"
#include "hl/DeviceConfiguration.h"
#include "hl/USBDeviceFactory.h"
#include "hl/driver/DriverRegistry.h"

#include <cstdio>
#include <system_error>

namespace Lumo {

using namespace Lhl2;

namespace {

// Clears the worker flag when the worker ends, however it ends (an
// interruption leaves through an exception).
class tWorkerFlag {
public:
    explicit tWorkerFlag(std::atomic<bool>& flag) : m_flag(flag) {}
    ~tWorkerFlag() { clear(); }
    // Called explicitly just before the result is stored, so a poller that sees a final result
    // also finds the flag cleared. The destructor covers exits by exception.
    void clear() { m_flag.store(false, std::memory_order_release); }

private:
    std::atomic<bool>& m_flag;
};

} // namespace

VQ4UpdaterUpgradeLogic::VQ4UpdaterUpgradeLogic(const FirmwareImage& image) : m_image(image) {}

VQ4UpdaterUpgradeLogic::~VQ4UpdaterUpgradeLogic() {
    // interrupt asks the worker to stop at its next interruption point, and join then waits for it
    // to end.
    if (m_worker.joinable()) {
        m_worker.interrupt();
        m_worker.join();
    }
}

std::string VQ4UpdaterUpgradeLogic::revisionText(std::uint16_t release) {
    char text[16];
    // The longest output, "255.15.15", is 9 characters plus the null, which fits 16.
    std::snprintf(text, sizeof text, "%d.%d.%d", release >> 8, (release >> 4) & 0xF, release & 0xF);
    return text;
}

USBDeviceFilter VQ4UpdaterUpgradeLogic::controllerFilter() {
    USBDeviceFilter f;
    f.kind = USBDeviceFilter::eDriverDescriptors;
    f.vendorId = Config::kControllerVendorId;
    f.productId = Config::kControllerProductId;
    f.interfaceClass = "lumodfu-guid-magic";
    f.serviceClass = "IOUSBDevice";
    return f;
}

bool VQ4UpdaterUpgradeLogic::scanForDevice() {
    if (workerActive())
        return false;
    USBDeviceFactory factory;
    // Every enumerated device goes to onDeviceFound, which opens m_device only when the device
    // reports a DFU mode.
    factory.setCallbacks(
        [this](const USBDeviceOSHandle& h, const USBDeviceFilter& f) { onDeviceFound(h, f); },
        nullptr);
    USBDeviceFilter filter = controllerFilter();
    factory.enumerate(filter, false);
    std::string failure = factory.failure();
    if (!m_device.isOpen()) {
        // The second pass looks for the product id two above the first. The first pass's failure
        // text is kept when it has one.
        filter.productId = std::uint16_t(filter.productId + 2);
        factory.enumerate(filter, false);
        if (failure.empty())
            failure = factory.failure();
    }
    factory.reset();
    // A found device clears the failure text; otherwise the text holds the first failure reported.
    m_scanFailure = m_device.isOpen() ? std::string() : failure;
    return m_device.isOpen();
}

void VQ4UpdaterUpgradeLogic::onDeviceFound(const USBDeviceOSHandle& handle,
                                           const USBDeviceFilter&) {
    DFUDevice probe;
    // A separate probe tests the device first, so m_device is opened only for one whose DFU mode
    // is not eModeNone.
    if (probe.open(handle) && probe.dfuMode() != DFUDevice::eModeNone)
        m_device.open(handle);
}

void VQ4UpdaterUpgradeLogic::getDeviceInfo(USBDeviceInfo& info, std::string& installedRevision,
                                           std::string& newestRevision, bool& updateAvailable) {
    // newestRevision is always filled. While a worker runs, info and installedRevision are left as
    // they were; with no device, only info.releaseNumber is zeroed.
    newestRevision = revisionText(newestRelease());
    if (workerActive()) {
        updateAvailable = false;
        return;
    }
    if (!m_device.isOpen()) {
        info.releaseNumber = 0;
        updateAvailable = false;
        return;
    }
    info = m_device.identity();
    installedRevision = revisionText(info.releaseNumber);
    // For example, installed 0x0026 against newest 0x0027 gives true, and an equal or newer
    // installed release gives false.
    updateAvailable = info.releaseNumber < newestRelease();
}

VQ4UpdaterUpgradeLogic::eImageRefusal VQ4UpdaterUpgradeLogic::imageRefusal() const {
    // Reports writable while a worker runs, so neither the image nor m_device is looked at then.
    if (workerActive())
        return eImageWritable;
    if (!m_image.passedChecks())
        return eImageFailedChecks;
    // A test image is refused only for an open controller that the driver registry does not mark
    // as virtual; with no device open, it passes.
    if (m_image.isTestImage() && m_device.isOpen() &&
        !DriverRegistry::instance().isVirtual(m_device.path()))
        return eTestImageForRealController;
    return eImageWritable;
}

bool VQ4UpdaterUpgradeLogic::dfuModeReady() {
    // A transfer size of zero counts as not ready.
    return m_device.isOpen() && m_device.dfuMode() == DFUDevice::eModeDfu &&
           m_device.transferSize() != 0 && !imageRefused();
}

bool VQ4UpdaterUpgradeLogic::enterDfuMode() {
    if (workerActive() || !m_device.isOpen() || imageRefused())
        return false;
    if (m_device.dfuMode() == DFUDevice::eModeDfu)
        return true;
    // A transfer size the engine cannot use would be refused only in DFU
    // mode, leaving the controller there for nothing: refused before DETACH.
    if (!m_device.transferSizeSupported()) {
        LUMO_TRACE(GP::Trace::eError, "VQ4UpdaterUpgradeLogic",
                   "%s: Unsupported wTransferSize (%d) in runtime mode; DETACH not sent\n",
                   "VQ4UpdaterUpgradeLogic", int(m_device.transferSize()));
        return false;
    }
    // After DETACH the device has to reappear in DFU mode, and its readiness is then judged
    // afresh.
    if (!m_device.detach() || !m_device.waitForDfuDevice())
        return false;
    return dfuModeReady();
}

bool VQ4UpdaterUpgradeLogic::findDfuDevice() {
    if (workerActive())
        return false;
    // The device is already in DFU mode, so only the image decides.
    if (m_device.isOpen() && m_device.dfuMode() == DFUDevice::eModeDfu)
        return !imageRefused();
    return m_device.waitForDfuDevice() && dfuModeReady();
}

bool VQ4UpdaterUpgradeLogic::startUpdate(UpdateResult& result) {
    // Two workers on one device would interleave their blocks: while the
    // last one still runs, nothing new starts (and its result is untouched).
    if (m_worker.joinable() && !m_worker.try_join_for(boost::chrono::nanoseconds(0)))
        return false;
    // Unlike the case of a running worker, this refusal does store kNotStarted.
    if (!m_device.isOpen() || m_device.dfuMode() != DFUDevice::eModeDfu || imageRefused()) {
        result.store(kNotStarted, std::memory_order_release);
        return false;
    }
    result.store(kRunning, std::memory_order_release);
    // Set before the thread exists, so no call made while the worker starts up finds it clear. It
    // is reset if creating the thread throws.
    m_workerActive.store(true, std::memory_order_release);
    try {
        // result is captured by reference, so the caller's atomic must outlive the worker.
        m_worker = boost::thread([this, &result] { runUpdate(result); });
    } catch (...) {
        m_workerActive.store(false, std::memory_order_release);
        throw;
    }
    return true;
}

std::int32_t VQ4UpdaterUpgradeLogic::downloadImage() {
    DFUDevice::tStatus status;
    auto image = m_image.bytes();
    if (m_device.download(image.data(), std::uint32_t(image.size()), status))
        return kSucceeded;
    LUMO_TRACE(GP::Trace::eError, "VQ4UpdaterUpgradeLogic",
               "%s: download failed (bStatus %d, bState %d, %u bytes acknowledged)\n",
               "VQ4UpdaterUpgradeLogic", status.bStatus, status.bState, m_device.confirmedBytes());
    // A failed download is aborted before runUpdate resets the device.
    m_device.abort();
    return kFailed;
}

// Whether the controller (same serial number) is back in runtime mode with
// the image's release. A probe of its own keeps the logic's device closed.
bool VQ4UpdaterUpgradeLogic::runsNewestAfterReboot() {
    const std::string serial = m_device.identity().serialNumber;
    bool found = false;
    USBDeviceFactory factory;
    factory.setCallbacks(
        [&](const USBDeviceOSHandle& h, const USBDeviceFilter&) {
            DFUDevice probe;
            found = found || (probe.open(h) && probe.identity().serialNumber == serial &&
                              probe.identity().releaseNumber == newestRelease());
        },
        nullptr);
    // Up to kConfirmChecks enumerations with a one-second interruptible sleep between them,
    // stopping at the first match.
    for (int i = 0; i < kConfirmChecks && !found; ++i) {
        if (i > 0)
            GP::TimeScale::sleepInterruptible(std::chrono::milliseconds(1000));
        factory.enumerate(controllerFilter(), false);
        factory.reset();
    }
    return found;
}

void VQ4UpdaterUpgradeLogic::runUpdate(UpdateResult& result) {
    tWorkerFlag flag(m_workerActive);
    // Checked again on the worker itself before any block is sent.
    if (!m_device.isOpen() || m_device.dfuMode() != DFUDevice::eModeDfu ||
        !m_image.passedChecks()) {
        flag.clear();
        result.store(kNotStarted, std::memory_order_release);
        return;
    }
    std::int32_t outcome = downloadImage();
    // The device is reset and closed after the download whatever its outcome.
    m_device.resetDevice();
    m_device.close();
    // Lets the controller boot the new firmware; an interruption ends the
    // worker here (or in the confirmation below) without a result.
    GP::TimeScale::sleepInterruptible(std::chrono::milliseconds(kRebootWaitMs));
    // Every byte was taken but the end of the manifestation went wrong: the
    // controller may well run the new firmware, and that is no failure.
    if (outcome == kFailed && m_device.confirmedBytes() == m_image.size() &&
        runsNewestAfterReboot())
        outcome = kSucceeded;
    flag.clear();
    result.store(outcome, std::memory_order_release);
}

void VQ4UpdaterUpgradeLogic::throwIfWorker() const {
    // Joining the worker from its own thread would deadlock, so these calls throw
    // resource_deadlock_would_occur instead.
    if (m_worker.joinable() && boost::this_thread::get_id() == m_worker.get_id())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
}

bool VQ4UpdaterUpgradeLogic::isUpdateRunning() {
    if (!m_worker.joinable())
        return false;
    throwIfWorker();
    // Waits up to kJoinTimeoutMs, scaled by the time scale. A worker that has finished is joined,
    // so later calls return false.
    auto wait = GP::TimeScale::scaled(std::chrono::milliseconds(kJoinTimeoutMs));
    return !m_worker.try_join_for(boost::chrono::nanoseconds(wait.count()));
}

// The window argument is ignored.
void VQ4UpdaterUpgradeLogic::setWindow(Lwl::Window<UIA::StandaloneWindow>*) {}

void VQ4UpdaterUpgradeLogic::stopUpdate() {
    throwIfWorker();
    auto wait = GP::TimeScale::scaled(std::chrono::milliseconds(kJoinTimeoutMs));
    // A worker still running after the wait is interrupted but not joined here.
    if (!m_worker.joinable() || !m_worker.try_join_for(boost::chrono::nanoseconds(wait.count())))
        m_worker.interrupt();
}

} // namespace Lumo
