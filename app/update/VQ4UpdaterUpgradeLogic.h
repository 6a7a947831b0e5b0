#pragma once
// The one object that deals with the controller: it finds the VELTRO Q4 on
// the bus, reports its identity and installed revision next to the newest one
// the program carries, switches it into DFU mode, downloads the firmware
// image on a worker thread and reports what the update came to. The front
// ends reach it through its face, IUpdateLogic; what is here besides is for
// the program's set-up (backup folder, unsigned files, the end of the
// process) and for the logic's own tests.
//
// Backup and verify, for a controller with bitCanUpload: with a backup
// folder set, the worker first keeps the installed firmware there
// (FirmwareReadBack::readInstalled: read twice and the same both times, and
// passing the image checks; FirmwareBackup::keep: under a name of its own)
// and writes nothing unless it could (eBackupFailed, and why); the next
// update may then go without one (setBackupFolder("")). A manifestation-
// tolerant controller's flash is read back after the download and compared
// byte for byte before the controller is reset. Other controllers are
// confirmed by the release they report after the reboot.
//
// Threads: the operations are meant for one thread (the user interface's).
// While the worker runs it alone uses the device: every device operation
// (scanForDevice, enterDfuMode, findDfuDevice, startUpdate) then returns
// false and deviceInfo reports only the newest revision, touching nothing.
// isUpdateRunning, stopUpdate, result and confirmedBytes may be called at any
// time, pollUpdate from the thread that started the update.
//
// One updater per controller: enterDfuMode, findDfuDevice and startUpdate
// first take the controller's lock (ControllerLock, by serial number) and
// keep it until the logic ends or releaseController gives it back; while
// another updater holds it they refuse before anything is sent, and inUseBy
// says so. Where no lock can be had at all they refuse as well, and
// lockProblem says why: an update that no lock guards could meet another
// one on the controller.
//
// An image that failed its checks is never written to any controller, and a
// test image (see FirmwareImage) never to a real one; nor is a file the
// maker did not sign, in a build with the maker's keys (its origin says
// so, FirmwareOrigin::needsPermission), unless allowUnsigned: enterDfuMode,
// findDfuDevice and startUpdate refuse it (imageRefusal says why) before
// anything is sent, DETACH included. The virtual controller takes any image
// that passed its checks.
//
// The image may be replaced (setImage: a firmware file the user gives while
// the program runs), but never while the worker runs: the worker writes the
// image it started with, whole.
#include "firmware/FirmwareImage.h"
#include "hl/DFUDevice.h"
#include "hl/USBDeviceFilter.h"
#include "update/ControllerLock.h"
#include "update/IUpdateLogic.h"

#include <atomic>
#include <boost/thread/thread.hpp>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Lumo {

class VQ4UpdaterUpgradeLogic : public IUpdateLogic {
public:
    static constexpr std::uint32_t kJoinTimeoutMs = 500;
    static constexpr std::uint32_t kRebootWaitMs = 5000;

    explicit VQ4UpdaterUpgradeLogic(const FirmwareImage& image = FirmwareImage::builtIn());
    // Waits for a worker that still downloads (never cutting a flash write
    // short, and every device wait is bounded), interrupting only its final
    // wait.
    ~VQ4UpdaterUpgradeLogic() override;
    VQ4UpdaterUpgradeLogic(const VQ4UpdaterUpgradeLogic&) = delete;
    VQ4UpdaterUpgradeLogic& operator=(const VQ4UpdaterUpgradeLogic&) = delete;

    // --- IUpdateLogic --------------------------------------------------------
    // With several controllers connected the scan takes the one chosen by
    // chooseSerial, or the one this logic updated; else none (and
    // severalControllers names them).
    bool scanForDevice() override;
    tDeviceInfo deviceInfo() override;
    // Nothing while the worker runs; nothing and scanFailure when USB could
    // not be searched.
    std::vector<tDeviceInfo> listControllers() override;
    void chooseSerial(const std::string& serial) override { m_chosenSerial = serial; }
    const std::string& chosenSerial() const override { return m_chosenSerial; }
    const std::string& scanFailure() const override { return m_scanFailure; }
    const std::vector<std::string>& severalControllers() const override { return m_several; }
    // Read after the operation returned, or after the update's outcome.
    std::string inUseBy() const override;
    std::string lockProblem() const override { return m_lockProblem; }
    void releaseController() override;
    const FirmwareImage& image() const override { return m_image; }
    // An image refers to bytes it does not own: owner keeps them (a
    // FirmwareFile, say) for as long as the logic may write them.
    bool setImage(const FirmwareImage& image, std::shared_ptr<const void> owner = {}) override;
    tImageCheck imageCheck() const override;
    bool writesUnsignedImage() const override;
    bool enterDfuMode() override;
    bool findDfuDevice() override;
    // Also refuses while an earlier worker runs.
    bool startUpdate(IUpdateObserver& observer) override;
    bool pollUpdate() override;
    bool isUpdateRunning() override;
    void stopUpdate() override;
    void updateWithoutBackup() override { m_skipBackupOnce = true; }
    bool canUpload() const override { return m_device.isOpen() && m_device.canUpload(); }
    tBackup backUp(const std::string& path, bool replace,
                   const std::function<void()>& reading) override;

    // --- The program's set-up -------------------------------------------------
    // Where the worker keeps the installed firmware before it writes
    // (empty, the default: no backup). Set before startUpdate.
    void setBackupFolder(std::string folder) { m_backupFolder = std::move(folder); }
    // Lets a file the maker did not sign go to a real controller (the
    // user's choice, vq4-update --allow-unsigned). Set before the device
    // operations.
    void allowUnsigned(bool allow) { m_allowUnsigned = allow; }

    // For the end of the process (a lost display, exit() called while a
    // worker runs): when a worker of any logic in the process runs (the
    // calling thread's own excepted), says so on stderr, lets every running
    // transfer finish (cutting only the final wait) and reports how far
    // each got. False, at once and silently, when none runs.
    //
    // exit() runs the static destructors (the driver registry's, the device
    // notifications') whoever calls it, while a worker may still write the
    // firmware and the controller's reboot it caused is still being
    // reported. Each worker's start therefore registers an at-exit function
    // that runs before anything made until then is destroyed: it finishes
    // the transfers this way and, if there were any, ends the process with
    // the code exit() was given and without the destructors. The front ends
    // join their worker before they return from main, so normally it finds
    // nothing to do.
    static bool finishTransfersBeforeTheEnd();

    // --- What the worker has published (any thread) -----------------------
    // The update's outcome once the worker has it; eRunning before (and for
    // good when its final wait was cut short), eNotStarted when none ran.
    eResult result() const { return eResult(m_result.load(std::memory_order_acquire)); }
    ePhase phase() const { return ePhase(m_phase.load(std::memory_order_acquire)); }
    // Firmware bytes the controller has acknowledged in the running download.
    std::uint32_t confirmedBytes() const { return m_device.confirmedBytes(); }
    // After the outcome (the backup also once the worker has ended without
    // one): the backup the last update made (empty: none), why a backup or
    // verify failed, and whether the write was read back and found the same.
    std::string lastBackup() const override { return m_lastBackup; }
    const std::string& readBackProblem() const { return m_readBackProblem; }
    bool lastWriteVerified() const { return m_writeVerified; }

    // Why the image is not written, if it is not (imageCheck's refusal).
    // While the worker runs, the image it writes is not refused.
    eImageRefusal imageRefusal() const;
    bool imageRefused() const { return imageRefusal() != eImageWritable; }
    std::uint16_t newestRelease() const { return m_image.releaseNumber(); }
    // Whether the open controller can be read back after a write.
    bool verifiesWrite() const { return canUpload() && m_device.isManifestationTolerant(); }

    static Lhl2::USBDeviceFilter controllerFilter();
    void onDeviceFound(const Lhl2::USBDeviceOSHandle& handle, const Lhl2::USBDeviceFilter& filter);
    // The worker's body: what startUpdate runs on the worker.
    void runUpdate();

private:
    // A controller the scan found: where it is and its serial number.
    struct tFound {
        Lhl2::USBDeviceOSHandle handle;
        std::string serial;
        Lhl2::USBDeviceInfo identity;
        bool dfuMode = false;
    };

    bool workerActive() const { return m_workerActive.load(std::memory_order_acquire); }
    // Fills m_found with every controller on the bus; why not every bus
    // could be searched, or empty.
    std::string enumerateControllers();
    const tFound* chooseFound();
    tDeviceInfo describe(const Lhl2::USBDeviceInfo& identity, bool dfuMode) const;
    bool lockController();
    static std::string lockKey(const std::string& path, const std::string& serial);
    void noteClaimRefused();
    bool dfuModeReady();
    // Takes the lock and switches the controller into DFU mode (whatever
    // image the logic carries).
    bool reachDfuMode();
    eBackupOutcome backUpTo(const std::string& path, bool replace,
                            const std::function<void()>& reading);
    eResult backUpInstalled();
    std::uint16_t knownRelease() const;
    eResult verifyWritten();
    bool realControllerOpen() const;
    eResult downloadImage();
    void leaveInDfuMode();
    void letReboot();
    bool stopAsked() const { return m_stopAsked.load(std::memory_order_acquire); }
    // Whether the worker has ended (joined without waiting).
    bool workerEnded();
    tOutcome outcome() const;
    void throwIfWorker() const;
    bool isWorkerThread() const;
    static bool workersRunning();

    FirmwareImage m_image;
    std::shared_ptr<const void> m_imageOwner; // of the bytes m_image refers to
    Lhl2::DFUDevice m_device;
    // A boost::thread may not be joined, interrupted or replaced from two
    // threads at once, and besides the owner's thread a helper waiting for
    // the worker (the wizard's closing screen) or the end of the process
    // may do so: every use of m_worker holds m_joinLock.
    std::mutex m_joinLock;
    boost::thread m_worker;
    // The worker's thread while it runs (for the refusals of calls from it).
    std::atomic<std::thread::id> m_workerThread{};
    // From startUpdate until the worker has finished with the device; the
    // release store at its end publishes the device's state.
    std::atomic<bool> m_workerActive{false};
    // The worker's outcome (an eResult), published with a release store
    // after everything outcome() reads.
    std::atomic<std::int32_t> m_result{eNotStarted};
    // stopUpdate was called for the running update: no block is sent from
    // then on if none was, and the wait for the reboot is cut short.
    std::atomic<bool> m_stopAsked{false};
    // Who hears of the running update, and what it has heard so far.
    IUpdateObserver* m_observer = nullptr;
    ePhase m_toldPhase = ePhaseIdle;
    std::uint32_t m_toldBytes = 0;
    std::string m_scanFailure;
    std::vector<tFound> m_found; // during a scan
    std::vector<std::string> m_several;
    std::string m_chosenSerial;
    bool m_allowUnsigned = false;
    std::string m_updatedSerial; // of the controller the last download went to
    // The serial number and release of the controller this logic last
    // switched into DFU mode, for its backup's name.
    std::pair<std::string, std::uint16_t> m_installedRelease;
    std::string m_backupFolder;
    // The next update skips its backup (updateWithoutBackup); whether the
    // running one makes one, decided as it starts.
    bool m_skipBackupOnce = false;
    bool m_backsUp = true;
    std::string m_lastBackup;
    std::string m_readBackProblem;
    bool m_writeVerified = false;
    std::atomic<int> m_phase{ePhaseIdle};
    std::string m_controllerKey; // the lock key of the controller the scan took
    std::unique_ptr<ControllerLock> m_lock;
    long m_lockHolder = -1;                  // -1: the lock was not refused
    std::string m_lockProblem;               // why no lock could be had
    std::atomic<bool> m_claimRefused{false}; // set by the worker too
    // The next logic of the process (finishTransfersBeforeTheEnd).
    VQ4UpdaterUpgradeLogic* m_nextLogic = nullptr;
};

} // namespace Lumo
