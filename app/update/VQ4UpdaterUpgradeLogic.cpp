#include "update/VQ4UpdaterUpgradeLogic.h"

#include "update/FirmwareBackup.h"
#include "update/FirmwareReadBack.h"
#include "update/IUpdateObserver.h"

#include "firmware/ControllerIds.h"
#include "gp/ErrorCodes.h"
#include "gp/TimeScale.h"
#include "gp/Trace.h"
#include "hl/USBDeviceFactory.h"
#include "hl/driver/DriverRegistry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Lumo {

using namespace Lhl2;

namespace {

// Clears the worker flag when the worker ends, however it ends (an
// interruption leaves through an exception).
class tWorkerFlag {
public:
    explicit tWorkerFlag(std::atomic<bool>& flag) : m_flag(flag) {}
    ~tWorkerFlag() { clear(); }
    void clear() { m_flag.store(false, std::memory_order_release); }

private:
    std::atomic<bool>& m_flag;
};

// Every logic of the process, for the end of the process. Nothing here has a
// destructor, so the list outlives every static destructor.
std::mutex g_logicsLock;
VQ4UpdaterUpgradeLogic* g_logics = nullptr;
static_assert(std::is_trivially_destructible_v<std::mutex>);

// Registered with every worker's start (on_exit hands over the code given
// to exit()).
void finishTransfersAtExit(int code, void*) {
    if (VQ4UpdaterUpgradeLogic::finishTransfersBeforeTheEnd()) {
        std::fflush(nullptr);
        _exit(code);
    }
}

} // namespace

VQ4UpdaterUpgradeLogic::VQ4UpdaterUpgradeLogic(const FirmwareImage& image) : m_image(image) {
    std::lock_guard lock(g_logicsLock);
    m_nextLogic = g_logics;
    g_logics = this;
}

VQ4UpdaterUpgradeLogic::~VQ4UpdaterUpgradeLogic() {
    {
        std::lock_guard join(m_joinLock);
        if (m_worker.joinable()) {
            m_worker.interrupt();
            m_worker.join();
        }
    }
    std::lock_guard lock(g_logicsLock);
    for (VQ4UpdaterUpgradeLogic** at = &g_logics; *at; at = &(*at)->m_nextLogic) {
        if (*at == this) {
            *at = m_nextLogic;
            break;
        }
    }
}

bool VQ4UpdaterUpgradeLogic::workersRunning() {
    std::lock_guard lock(g_logicsLock);
    for (VQ4UpdaterUpgradeLogic* logic = g_logics; logic; logic = logic->m_nextLogic)
        if (logic->workerActive() && !logic->isWorkerThread())
            return true;
    return false;
}

// Locks: g_logicsLock before a logic's m_joinLock, never the other way.
bool VQ4UpdaterUpgradeLogic::finishTransfersBeforeTheEnd() {
    std::vector<VQ4UpdaterUpgradeLogic*> running;
    {
        std::lock_guard lock(g_logicsLock);
        for (VQ4UpdaterUpgradeLogic* logic = g_logics; logic; logic = logic->m_nextLogic) {
            if (logic->workerActive() && !logic->isWorkerThread()) {
                running.push_back(logic);
                std::lock_guard join(logic->m_joinLock);
                logic->m_worker.interrupt();
            }
        }
    }
    if (running.empty())
        return false;
    const char* program = program_invocation_short_name;
    std::fprintf(stderr,
                 "%s: an update is running: its firmware transfer is finished first; do not "
                 "disconnect the controller from USB.\n",
                 program);
    while (workersRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::lock_guard lock(g_logicsLock);
    for (VQ4UpdaterUpgradeLogic* logic = g_logics; logic; logic = logic->m_nextLogic) {
        if (std::find(running.begin(), running.end(), logic) == running.end())
            continue;
        // Its thread is about to end; joined, so that nothing of it is left.
        {
            std::lock_guard join(logic->m_joinLock);
            if (logic->m_worker.joinable())
                logic->m_worker.join();
        }
        std::fprintf(stderr,
                     "%s: the firmware transfer has ended (%u of %zu bytes taken by the "
                     "controller); check the controller's revision (vq4-update info) before "
                     "you use it.\n",
                     program, logic->confirmedBytes(), logic->image().size());
    }
    return true;
}

USBDeviceFilter VQ4UpdaterUpgradeLogic::controllerFilter() {
    USBDeviceFilter f;
    f.kind = USBDeviceFilter::eDriverDescriptors;
    f.vendorId = VQ4::kControllerVendorId;
    f.productId = VQ4::kControllerProductId;
    f.interfaceClass = "lumodfu-guid-magic";
    f.serviceClass = "IOUSBDevice";
    return f;
}

// Both product IDs are enumerated, so that a controller in DFU mode next to
// one in runtime mode counts as a second controller.
std::string VQ4UpdaterUpgradeLogic::enumerateControllers() {
    m_found.clear();
    USBDeviceFactory factory;
    factory.setCallbacks(
        [this](const USBDeviceOSHandle& h, const USBDeviceFilter& f) { onDeviceFound(h, f); },
        nullptr);
    USBDeviceFilter filter = controllerFilter();
    factory.enumerate(filter, false);
    std::string failure = factory.failure();
    filter.productId = std::uint16_t(filter.productId + 2);
    factory.enumerate(filter, false);
    if (failure.empty())
        failure = factory.failure();
    factory.reset();
    return failure;
}

bool VQ4UpdaterUpgradeLogic::scanForDevice() {
    if (workerActive())
        return false;
    m_several.clear();
    const std::string failure = enumerateControllers();
    // A controller found earlier and gone since is not taken for found.
    if (const tFound* chosen = chooseFound()) {
        m_device.open(chosen->handle);
        m_controllerKey = lockKey(chosen->handle.path, chosen->serial);
    } else {
        m_device.close();
    }
    m_found.clear();
    m_scanFailure = m_device.isOpen() ? std::string() : failure;
    return m_device.isOpen();
}

std::vector<IUpdateLogic::tDeviceInfo> VQ4UpdaterUpgradeLogic::listControllers() {
    std::vector<tDeviceInfo> listed;
    if (workerActive())
        return listed;
    const std::string failure = enumerateControllers();
    for (const tFound& f : m_found)
        listed.push_back(describe(f.identity, f.dfuMode));
    m_found.clear();
    std::stable_sort(listed.begin(), listed.end(), [](const tDeviceInfo& a, const tDeviceInfo& b) {
        return a.identity.serialNumber < b.identity.serialNumber;
    });
    m_scanFailure = listed.empty() ? failure : std::string();
    return listed;
}

// The last one found with the chosen serial number; else the last one with
// the serial number of the controller this logic updated (it confirms the
// update even when others are connected); else the only one. Controllers
// without a serial number count as different ones.
const VQ4UpdaterUpgradeLogic::tFound* VQ4UpdaterUpgradeLogic::chooseFound() {
    auto lastWith = [this](const std::string& serial) -> const tFound* {
        for (auto it = m_found.rbegin(); it != m_found.rend(); ++it)
            if (it->serial == serial)
                return &*it;
        return nullptr;
    };
    if (!m_chosenSerial.empty())
        return lastWith(m_chosenSerial);
    if (!m_updatedSerial.empty())
        if (const tFound* updated = lastWith(m_updatedSerial))
            return updated;
    std::vector<std::string> serials;
    for (const tFound& f : m_found)
        if (f.serial.empty() ||
            std::find(serials.begin(), serials.end(), f.serial) == serials.end())
            serials.push_back(f.serial);
    if (serials.size() == 1)
        return &m_found.back();
    if (serials.size() > 1)
        m_several = serials;
    return nullptr;
}

void VQ4UpdaterUpgradeLogic::onDeviceFound(const USBDeviceOSHandle& handle,
                                           const USBDeviceFilter&) {
    DFUDevice probe;
    if (probe.open(handle) && probe.dfuMode() != DFUDevice::eModeNone)
        m_found.push_back({handle, probe.identity().serialNumber, probe.identity(),
                           probe.dfuMode() == DFUDevice::eModeDfu});
}

IUpdateLogic::tDeviceInfo VQ4UpdaterUpgradeLogic::deviceInfo() {
    if (workerActive() || !m_device.isOpen()) {
        tDeviceInfo none;
        none.newestRevision = revisionText(newestRelease());
        return none;
    }
    return describe(m_device.identity(), m_device.dfuMode() == DFUDevice::eModeDfu);
}

IUpdateLogic::tDeviceInfo VQ4UpdaterUpgradeLogic::describe(const USBDeviceInfo& identity,
                                                           bool dfuMode) const {
    tDeviceInfo d;
    d.identity = identity;
    d.dfuMode = dfuMode;
    d.newestRevision = revisionText(newestRelease());
    if (dfuMode) {
        // The boot loader's release says nothing about the firmware.
        d.installedRevision = kDfuModeRevision;
        d.updateAvailable = true;
        return d;
    }
    d.installedRevision = revisionText(identity.releaseNumber);
    d.updateAvailable = identity.releaseNumber < newestRelease();
    return d;
}

VQ4UpdaterUpgradeLogic::eImageRefusal VQ4UpdaterUpgradeLogic::imageRefusal() const {
    if (workerActive())
        return eImageWritable;
    if (!m_image.passedChecks())
        return eImageFailedChecks;
    if (!realControllerOpen())
        return eImageWritable;
    if (m_image.isTestImage())
        return eTestImageForRealController;
    if (m_image.origin().needsPermission() && !m_allowUnsigned)
        return eUnsignedForRealController;
    return eImageWritable;
}

IUpdateLogic::tImageCheck VQ4UpdaterUpgradeLogic::imageCheck() const {
    tImageCheck check;
    check.refusal = imageRefusal();
    check.problem = m_image.problem();
    if (m_image.isFromFile())
        check.file = m_image.file();
    return check;
}

bool VQ4UpdaterUpgradeLogic::writesUnsignedImage() const {
    return !workerActive() && m_allowUnsigned && m_image.origin().needsPermission() &&
           realControllerOpen() && imageRefusal() == eImageWritable;
}

bool VQ4UpdaterUpgradeLogic::realControllerOpen() const {
    return m_device.isOpen() && !DriverRegistry::instance().isVirtual(m_device.path());
}

bool VQ4UpdaterUpgradeLogic::setImage(const FirmwareImage& image,
                                      std::shared_ptr<const void> owner) {
    // The worker reads the image until it clears the flag (a release store
    // that this acquire load pairs with).
    if (workerActive())
        return false;
    m_image = image;
    m_imageOwner = std::move(owner);
    return true;
}

bool VQ4UpdaterUpgradeLogic::dfuModeReady() {
    return m_device.isOpen() && m_device.dfuMode() == DFUDevice::eModeDfu &&
           m_device.transferSize() != 0 && !imageRefused();
}

// The lock of the controller the scan took (the device may be closed by
// now, waiting for the controller to come back). Without a lock nothing is
// sent: lockProblem says why.
bool VQ4UpdaterUpgradeLogic::lockController() {
    m_lockHolder = -1;
    m_lockProblem.clear();
    m_claimRefused.store(false, std::memory_order_relaxed);
    const std::string& key = m_controllerKey;
    if (m_lock && m_lock->key() == key)
        return true;
    ControllerLock::tAttempt attempt = ControllerLock::take(key);
    switch (attempt.outcome) {
    case ControllerLock::eTaken:
        m_lock = std::move(attempt.lock);
        return true;
    case ControllerLock::eHeld:
        m_lockHolder = attempt.holder;
        return false;
    case ControllerLock::eUnavailable:
        m_lockProblem = attempt.why;
        LUMO_TRACE(GP::Trace::eError, "VQ4UpdaterUpgradeLogic",
                   "no lock for the controller, nothing sent: %s\n", attempt.why.c_str());
        return false;
    }
    return false;
}

// Never while the worker runs: the lock guards the whole update.
void VQ4UpdaterUpgradeLogic::releaseController() {
    if (!workerActive())
        m_lock.reset();
}

// A virtual controller exists only in this process, so its key carries the
// process id: simulations in other processes are other controllers.
std::string VQ4UpdaterUpgradeLogic::lockKey(const std::string& path, const std::string& serial) {
    std::string key = serial.empty() ? std::string("no-serial") : serial;
    if (DriverRegistry::instance().isVirtual(path))
        key = "virtual-" + std::to_string(getpid()) + "-" + key;
    return key;
}

// A request refused as busy: another program has claimed the interface.
void VQ4UpdaterUpgradeLogic::noteClaimRefused() {
    if (m_device.lastError() == GP::Err::kBusy)
        m_claimRefused.store(true, std::memory_order_release);
}

std::string VQ4UpdaterUpgradeLogic::inUseBy() const {
    if (m_lockHolder > 0)
        return "another program (process " + std::to_string(m_lockHolder) + ")";
    if (m_lockHolder == 0 || m_claimRefused.load(std::memory_order_acquire))
        return "another program";
    return {};
}

bool VQ4UpdaterUpgradeLogic::enterDfuMode() {
    if (workerActive() || !m_device.isOpen() || imageRefused())
        return false;
    const bool inDfuMode = m_device.dfuMode() == DFUDevice::eModeDfu;
    return reachDfuMode() && (inDfuMode || dfuModeReady());
}

bool VQ4UpdaterUpgradeLogic::reachDfuMode() {
    if (!lockController())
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
    m_installedRelease = {m_device.identity().serialNumber, m_device.identity().releaseNumber};
    if (!m_device.detach()) {
        noteClaimRefused();
        return false;
    }
    return m_device.waitForDfuDevice();
}

bool VQ4UpdaterUpgradeLogic::findDfuDevice() {
    if (workerActive())
        return false;
    if (m_device.isOpen() && m_device.dfuMode() == DFUDevice::eModeDfu)
        return !imageRefused() && lockController();
    if (imageRefused() || !lockController())
        return false;
    return m_device.waitForDfuDevice() && dfuModeReady();
}

bool VQ4UpdaterUpgradeLogic::startUpdate(IUpdateObserver& observer) {
    // Two workers on one device would interleave their blocks: while the
    // last one still runs, nothing new starts (and its observer hears on).
    {
        std::lock_guard join(m_joinLock);
        if (m_worker.joinable() && !m_worker.try_join_for(boost::chrono::nanoseconds(0)))
            return false;
    }
    if (!m_device.isOpen() || m_device.dfuMode() != DFUDevice::eModeDfu || imageRefused() ||
        !lockController()) {
        m_result.store(eNotStarted, std::memory_order_release);
        return false;
    }
    m_updatedSerial = m_device.identity().serialNumber;
    // The progress of this update starts at nothing, whichever controller
    // the device last downloaded to.
    m_device.clearConfirmedBytes();
    m_observer = &observer;
    m_stopAsked.store(false, std::memory_order_release);
    m_backsUp = !std::exchange(m_skipBackupOnce, false);
    m_toldPhase = ePhaseIdle;
    m_toldBytes = 0;
    m_result.store(eRunning, std::memory_order_release);
    m_workerActive.store(true, std::memory_order_release);
    try {
        std::lock_guard join(m_joinLock);
        m_worker = boost::thread([this] {
            m_workerThread.store(std::this_thread::get_id());
            runUpdate();
            m_workerThread.store(std::thread::id());
        });
    } catch (...) {
        m_workerActive.store(false, std::memory_order_release);
        m_result.store(eNotStarted, std::memory_order_release);
        m_observer = nullptr;
        throw;
    }
    // Registered anew with every worker: at-exit functions and static
    // destructors run in the reverse order of their registration, so this
    // one runs before anything the worker may use is destroyed.
    on_exit(finishTransfersAtExit, nullptr);
    return true;
}

// The release the open controller ran before this logic switched it into
// DFU mode, if it did.
std::uint16_t VQ4UpdaterUpgradeLogic::knownRelease() const {
    const bool known = m_device.isOpen() && !m_installedRelease.first.empty() &&
                       m_installedRelease.first == m_device.identity().serialNumber;
    return known ? m_installedRelease.second : FirmwareBackup::kUnknownRelease;
}

// Keeps the installed firmware before anything is written, when the
// controller can give it back and a folder is set; without a backup nothing
// is written.
IUpdateLogic::eResult VQ4UpdaterUpgradeLogic::backUpInstalled() {
    m_lastBackup.clear();
    m_readBackProblem.clear();
    m_writeVerified = false;
    if (!m_backsUp || m_backupFolder.empty() || !m_device.canUpload())
        return eSucceeded;
    m_phase.store(ePhaseBackingUp, std::memory_order_release);
    m_lastBackup = FirmwareReadBack::backUp(m_device, m_backupFolder, m_updatedSerial,
                                            knownRelease(), m_readBackProblem);
    if (!m_lastBackup.empty())
        return eSucceeded;
    noteClaimRefused();
    m_device.abort();
    return eBackupFailed;
}

// A tolerant controller stays in DFU mode after manifesting: what it holds
// is read back and compared before it is reset.
IUpdateLogic::eResult VQ4UpdaterUpgradeLogic::verifyWritten() {
    if (!verifiesWrite())
        return eSucceeded;
    m_phase.store(ePhaseVerifying, std::memory_order_release);
    if (FirmwareReadBack::verify(m_device, m_image.bytes(), m_readBackProblem)) {
        m_writeVerified = true;
        return eSucceeded;
    }
    LUMO_TRACE(GP::Trace::eError, "VQ4UpdaterUpgradeLogic", "%s: verify failed: %s\n",
               "VQ4UpdaterUpgradeLogic", m_readBackProblem.c_str());
    return eVerifyFailed;
}

IUpdateLogic::eResult VQ4UpdaterUpgradeLogic::downloadImage() {
    m_phase.store(ePhaseDownloading, std::memory_order_release);
    DFUDevice::tStatus status;
    auto image = m_image.bytes();
    if (m_device.download(image.data(), std::uint32_t(image.size()), status))
        return eSucceeded;
    // Every block was taken and manifestation began: the flash holds the
    // image, and whether the controller comes back running it is the
    // verdict's to say, as for a controller that reboots by itself.
    if (m_device.manifestationBegan()) {
        LUMO_TRACE(GP::Trace::eError, "VQ4UpdaterUpgradeLogic",
                   "%s: manifestation ended early (bStatus %d, bState %d); the image is written\n",
                   "VQ4UpdaterUpgradeLogic", status.bStatus, status.bState);
        return eSucceeded;
    }
    noteClaimRefused();
    LUMO_TRACE(GP::Trace::eError, "VQ4UpdaterUpgradeLogic",
               "%s: download failed (bStatus %d, bState %d, %u bytes acknowledged)\n",
               "VQ4UpdaterUpgradeLogic", status.bStatus, status.bState, m_device.confirmedBytes());
    m_device.abort();
    return eDownloadFailed;
}

void VQ4UpdaterUpgradeLogic::runUpdate() {
    tWorkerFlag flag(m_workerActive);
    if (!m_device.isOpen() || m_device.dfuMode() != DFUDevice::eModeDfu ||
        !m_image.passedChecks()) {
        flag.clear();
        m_result.store(eNotStarted, std::memory_order_release);
        return;
    }
    eResult outcome = backUpInstalled();
    // A stop asked for before the first block leaves the flash as it is.
    if (outcome == eSucceeded && stopAsked())
        outcome = eStopped;
    if (outcome == eSucceeded)
        outcome = downloadImage();
    if (outcome == eSucceeded)
        outcome = verifyWritten();
    if (outcome == eStopped)
        leaveInDfuMode();
    else
        letReboot();
    m_phase.store(ePhaseIdle, std::memory_order_release);
    flag.clear();
    m_result.store(outcome, std::memory_order_release);
}

// Nothing was written: the controller stays in DFU mode with its firmware
// untouched, and the next update takes it from there.
void VQ4UpdaterUpgradeLogic::leaveInDfuMode() {
    m_device.abort();
    m_device.close();
}

// The controller is reset into its firmware (the new one, if it was
// written) and given the time to boot it; a stop cuts that wait short,
// never the reset.
void VQ4UpdaterUpgradeLogic::letReboot() {
    m_phase.store(ePhaseRebooting, std::memory_order_release);
    m_device.resetDevice();
    m_device.close();
    try {
        if (!stopAsked())
            GP::TimeScale::sleepInterruptible(std::chrono::milliseconds(kRebootWaitMs));
    } catch (const boost::thread_interrupted&) {
        // The outcome stands: what reached the flash is known.
    }
}

// What the front end hears, on its own thread; the outcome once.
bool VQ4UpdaterUpgradeLogic::pollUpdate() {
    if (!m_observer)
        return false;
    IUpdateObserver& observer = *m_observer;
    if (const ePhase now = phase(); now != m_toldPhase)
        observer.onPhase(m_toldPhase = now);
    if (const std::uint32_t bytes = confirmedBytes(); bytes != m_toldBytes)
        observer.onProgress(m_toldBytes = bytes, std::uint32_t(m_image.size()));
    eResult now = result();
    // A worker that an exception ended has no outcome; one that still
    // works is not waited for.
    if (now == eRunning && (workerActive() || !workerEnded()))
        return true;
    now = result();
    m_observer = nullptr;
    if (now != eRunning)
        observer.onFinished(outcome());
    return false;
}

bool VQ4UpdaterUpgradeLogic::workerEnded() {
    std::lock_guard join(m_joinLock);
    return !m_worker.joinable() || m_worker.try_join_for(boost::chrono::nanoseconds(0));
}

IUpdateLogic::tOutcome VQ4UpdaterUpgradeLogic::outcome() const {
    tOutcome o;
    o.result = result();
    o.downloadedBytes = confirmedBytes();
    o.backupFile = m_lastBackup;
    o.verified = m_writeVerified;
    o.problem = m_readBackProblem;
    o.inUseBy = inUseBy();
    return o;
}

IUpdateLogic::tBackup VQ4UpdaterUpgradeLogic::backUp(const std::string& path, bool replace,
                                                     const std::function<void()>& reading) {
    return {backUpTo(path, replace, reading), m_readBackProblem};
}

// The file is looked at before anything is sent: a folder that is not
// there, or a file that is, is no reason to switch the controller.
IUpdateLogic::eBackupOutcome
VQ4UpdaterUpgradeLogic::backUpTo(const std::string& path, bool replace,
                                 const std::function<void()>& reading) {
    m_readBackProblem.clear();
    if (workerActive() || !m_device.isOpen())
        return eBackupNoController;
    if (!m_device.canUpload())
        return eBackupCannotUpload;
    switch (FirmwareBackup::checkDestination(path, replace, m_readBackProblem)) {
    case FirmwareBackup::eDone:
        break;
    case FirmwareBackup::eExists:
        return eBackupFileExists;
    case FirmwareBackup::eFailed:
        return eBackupNotWritten;
    }
    if (!reachDfuMode())
        return inUseBy().empty() ? eBackupNoDfuMode : eBackupInUse;
    if (reading)
        reading();
    std::vector<std::uint8_t> firmware;
    std::uint16_t release = FirmwareBackup::kUnknownRelease;
    const bool read = FirmwareReadBack::readInstalled(m_device, knownRelease(), firmware, release,
                                                      m_readBackProblem);
    if (!read)
        noteClaimRefused();
    // Back to its firmware, whatever came of the upload.
    m_device.resetDevice();
    m_device.close();
    if (!read)
        return inUseBy().empty() ? eBackupReadFailed : eBackupInUse;
    switch (FirmwareBackup::write(path, FirmwareBackup::dfuFile(firmware, release), replace,
                                  m_readBackProblem)) {
    case FirmwareBackup::eDone:
        return eBackedUp;
    case FirmwareBackup::eExists:
        return eBackupFileExists;
    case FirmwareBackup::eFailed:
        break;
    }
    return eBackupNotWritten;
}

void VQ4UpdaterUpgradeLogic::throwIfWorker() const {
    if (isWorkerThread())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
}

bool VQ4UpdaterUpgradeLogic::isWorkerThread() const {
    return m_workerThread.load() == std::this_thread::get_id();
}

bool VQ4UpdaterUpgradeLogic::isUpdateRunning() {
    throwIfWorker();
    std::lock_guard join(m_joinLock);
    if (!m_worker.joinable())
        return false;
    auto wait = GP::TimeScale::scaled(std::chrono::milliseconds(kJoinTimeoutMs));
    return !m_worker.try_join_for(boost::chrono::nanoseconds(wait.count()));
}

void VQ4UpdaterUpgradeLogic::stopUpdate() {
    throwIfWorker();
    m_stopAsked.store(true, std::memory_order_release);
    std::lock_guard join(m_joinLock);
    auto wait = GP::TimeScale::scaled(std::chrono::milliseconds(kJoinTimeoutMs));
    if (!m_worker.joinable() || !m_worker.try_join_for(boost::chrono::nanoseconds(wait.count())))
        m_worker.interrupt();
}

} // namespace Lumo
