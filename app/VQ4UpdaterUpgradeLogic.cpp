#include "VQ4UpdaterUpgradeLogic.h"

#include "FirmwareImage.h"
#include "gp/TimeScale.h"
#include "hl/DeviceConfiguration.h"
#include "hl/USBDeviceFactory.h"

#include <cstdio>
#include <system_error>

namespace Lumo {

using namespace Lhl2;

VQ4UpdaterUpgradeLogic::VQ4UpdaterUpgradeLogic() = default;

VQ4UpdaterUpgradeLogic::~VQ4UpdaterUpgradeLogic() {
    if (m_worker.joinable()) {
        m_worker.interrupt();
        m_worker.join();
    }
}

std::string VQ4UpdaterUpgradeLogic::revisionText(std::uint16_t release) {
    char text[16];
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
    USBDeviceFactory factory;
    factory.setCallbacks(
        [this](const USBDeviceOSHandle& h, const USBDeviceFilter& f) { onDeviceFound(h, f); },
        nullptr);
    USBDeviceFilter filter = controllerFilter();
    factory.enumerate(filter, false);
    if (!m_device.isOpen()) {
        filter.productId = std::uint16_t(filter.productId + 2);
        factory.enumerate(filter, false);
    }
    factory.reset();
    return m_device.isOpen();
}

void VQ4UpdaterUpgradeLogic::onDeviceFound(const USBDeviceOSHandle& handle,
                                           const USBDeviceFilter&) {
    DFUDevice probe;
    if (probe.open(handle) && probe.dfuMode() != 0)
        m_device.open(handle);
}

void VQ4UpdaterUpgradeLogic::getDeviceInfo(USBDeviceInfo& info, std::string& installedRevision,
                                           std::string& newestRevision, bool& updateAvailable) {
    newestRevision = revisionText(kNewestRelease);
    if (!m_device.isOpen()) {
        info.releaseNumber = 0;
        updateAvailable = false;
        return;
    }
    info = m_device.identity();
    installedRevision = revisionText(info.releaseNumber);
    updateAvailable = info.releaseNumber < kNewestRelease;
}

bool VQ4UpdaterUpgradeLogic::enterDfuMode() {
    if (!m_device.isOpen())
        return false;
    if (m_device.dfuMode() == 2)
        return true;
    if (!m_device.detach() || !m_device.waitForDfuDevice())
        return false;
    return m_device.transferSize() != 0;
}

bool VQ4UpdaterUpgradeLogic::findDfuDevice() {
    if (m_device.isOpen() && m_device.dfuMode() == 2)
        return true;
    return m_device.waitForDfuDevice() && m_device.transferSize() != 0;
}

bool VQ4UpdaterUpgradeLogic::startUpdate(UpdateResult& result) {
    // Two workers on one device would interleave their blocks: while the
    // last one still runs, nothing new starts (and its result is untouched).
    if (m_worker.joinable() && !m_worker.try_join_for(boost::chrono::nanoseconds(0)))
        return false;
    if (!m_device.isOpen() || m_device.dfuMode() != 2) {
        result.store(kNotStarted, std::memory_order_release);
        return false;
    }
    result.store(kRunning, std::memory_order_release);
    m_worker = boost::thread([this, &result] { runUpdate(result); });
    return true;
}

void VQ4UpdaterUpgradeLogic::runUpdate(UpdateResult& result) {
    if (!m_device.isOpen() || m_device.dfuMode() != 2) {
        result.store(kNotStarted, std::memory_order_release);
        return;
    }
    auto image = FirmwareImage::bytes();
    DFUDevice::tStatus status;
    std::int32_t outcome = kSucceeded;
    if (!m_device.download(image.data(), std::uint32_t(image.size()), status)) {
        m_device.abort();
        outcome = kFailed;
    }
    m_device.resetDevice();
    m_device.close();
    // Lets the controller boot the new firmware; an interruption ends the
    // worker here without a result.
    GP::TimeScale::sleepInterruptible(std::chrono::milliseconds(kRebootWaitMs));
    result.store(outcome, std::memory_order_release);
}

void VQ4UpdaterUpgradeLogic::throwIfWorker() const {
    if (m_worker.joinable() && boost::this_thread::get_id() == m_worker.get_id())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
}

bool VQ4UpdaterUpgradeLogic::isUpdateRunning() {
    if (!m_worker.joinable())
        return false;
    throwIfWorker();
    auto wait = GP::TimeScale::scaled(std::chrono::milliseconds(kJoinTimeoutMs));
    return !m_worker.try_join_for(boost::chrono::nanoseconds(wait.count()));
}

void VQ4UpdaterUpgradeLogic::setWindow(Lwl::Window<UIA::StandaloneWindow>*) {}

void VQ4UpdaterUpgradeLogic::stopUpdate() {
    throwIfWorker();
    auto wait = GP::TimeScale::scaled(std::chrono::milliseconds(kJoinTimeoutMs));
    if (!m_worker.joinable() || !m_worker.try_join_for(boost::chrono::nanoseconds(wait.count())))
        m_worker.interrupt();
}

} // namespace Lumo
