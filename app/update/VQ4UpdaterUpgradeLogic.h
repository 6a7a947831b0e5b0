#pragma once
// The one object that deals with the controller: it finds the VELTRO Q4 on
// the bus, reports its identity and installed revision next to the newest one
// the program carries, switches it into DFU mode, downloads the firmware
// image on a worker thread and reports the outcome through an integer the
// front end polls: -1 not started, 0 running, 1 success, -2 download failed,
// -3 the backup failed (nothing written), -4 the written firmware read back
// differs.
//
// Backup and verify, for a controller with bitCanUpload: with a backup
// folder set, the worker first keeps the installed firmware there
// (FirmwareBackup) and writes nothing unless it could; a manifestation-
// tolerant controller's flash is read back after the download and compared
// byte for byte before the controller is reset. Other controllers are
// confirmed by the release they report after the reboot, as before.
//
// Threads: the operations are meant for one thread (the user interface's).
// While the worker runs it alone uses the device: every device operation
// (scanForDevice, enterDfuMode, findDfuDevice, startUpdate) then returns
// false and getDeviceInfo reports only the newest revision, touching
// nothing. isUpdateRunning, stopUpdate and confirmedBytes may be called at
// any time.
//
// One updater per controller: enterDfuMode, findDfuDevice and startUpdate
// first take the controller's lock (ControllerLock, by serial number) and
// keep it until the logic ends; while another updater holds it they refuse
// before anything is sent, and inUseBy says so.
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

#include <atomic>
#include <boost/thread/thread.hpp>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Lumo {
namespace UIA {
class StandaloneWindow;
}
namespace Lwl {
template <typename> class Window;
}

class VQ4UpdaterUpgradeLogic {
public:
    using UpdateResult = std::atomic<std::int32_t>;
    static constexpr std::int32_t kNotStarted = -1, kRunning = 0, kSucceeded = 1, kFailed = -2,
                                  kBackupFailed = -3, kVerifyFailed = -4;
    // What the worker is doing, for the front end's message.
    enum ePhase {
        ePhaseIdle,
        ePhaseBackingUp,
        ePhaseDownloading,
        ePhaseVerifying,
        ePhaseRebooting
    };
    static constexpr std::uint32_t kJoinTimeoutMs = 500;
    static constexpr std::uint32_t kRebootWaitMs = 5000;
    // After a manifestation that failed once every byte had been
    // acknowledged, the controller may still have booted the new firmware:
    // it is looked for this many times, a second apart, before -2 stands.
    static constexpr int kConfirmChecks = 10;

    explicit VQ4UpdaterUpgradeLogic(const FirmwareImage& image = FirmwareImage::builtIn());
    // Waits for a worker that still downloads (never cutting a flash write
    // short, and every device wait is bounded), interrupting only its final
    // wait.
    ~VQ4UpdaterUpgradeLogic();
    VQ4UpdaterUpgradeLogic(const VQ4UpdaterUpgradeLogic&) = delete;
    VQ4UpdaterUpgradeLogic& operator=(const VQ4UpdaterUpgradeLogic&) = delete;

    // Finds the controller: with one connected, it; with several, the one
    // chosen by chooseSerial, or the one this logic updated; else none (and
    // severalControllers names them).
    bool scanForDevice();
    bool enterDfuMode();
    bool findDfuDevice();
    // Also refuses (false, result untouched) while an earlier worker runs.
    bool startUpdate(UpdateResult& result);
    void getDeviceInfo(Lhl2::USBDeviceInfo& info, std::string& installedRevision,
                       std::string& newestRevision, bool& updateAvailable);

    // One connected controller as a listing sees it, described as
    // getDeviceInfo would describe it once taken.
    struct tListed {
        Lhl2::USBDeviceInfo identity;
        bool dfuMode = false;
        std::string installedRevision;
        bool updateAvailable = false;
    };
    // Every connected controller, in runtime or DFU mode, ordered by serial
    // number. Takes none of them: the controller the last scan took stays
    // the open one. Nothing while the worker runs; nothing and scanFailure
    // when USB could not be searched.
    std::vector<tListed> listControllers();
    bool isUpdateRunning();
    ePhase phase() const { return ePhase(m_phase.load(std::memory_order_acquire)); }

    // Where the worker keeps the installed firmware before it writes
    // (empty, the default: no backup). Set before startUpdate.
    void setBackupFolder(std::string folder) { m_backupFolder = std::move(folder); }
    // Whether the open controller can give its firmware back (bitCanUpload),
    // and whether an update of it is verified by reading it back (it is
    // also manifestation tolerant).
    bool canUpload() const { return m_device.isOpen() && m_device.canUpload(); }
    bool verifiesWrite() const { return canUpload() && m_device.isManifestationTolerant(); }
    // After the result is in: the backup the last update made (empty: none),
    // and why a backup or verify failed.
    const std::string& lastBackup() const { return m_lastBackup; }
    const std::string& readBackProblem() const { return m_readBackProblem; }
    // After the result is in: whether the last update's write was read back
    // and found the same.
    bool lastWriteVerified() const { return m_writeVerified; }

    // A backup on request (vq4-update backup): switches the open controller
    // into DFU mode (any image may be carried), reads its firmware, resets
    // it back to its firmware, then writes the .dfu file to path (an
    // existing file only when replace, checked before anything is sent).
    enum eBackupOutcome {
        eBackedUp,
        eBackupNoController,
        eBackupCannotUpload, // no bitCanUpload: nothing sent
        eBackupInUse,        // inUseBy says who
        eBackupNoDfuMode,
        eBackupReadFailed, // readBackProblem says why
        eBackupNotWritten, // readBackProblem says why
    };
    eBackupOutcome backUp(const std::string& path, bool replace);
    void setWindow(Lwl::Window<UIA::StandaloneWindow>* window);
    void stopUpdate();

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

    // Firmware bytes the controller has acknowledged in the running download.
    std::uint32_t confirmedBytes() const { return m_device.confirmedBytes(); }
    // Why the last scan could not look at every bus (USB unavailable), or
    // empty: "no controller" then really means none was found.
    const std::string& scanFailure() const { return m_scanFailure; }
    // The serial numbers of the controllers the last scan found when it
    // could not choose among them, or nothing.
    const std::vector<std::string>& severalControllers() const { return m_several; }
    // Scans take only the controller with this serial number (empty: any).
    void chooseSerial(const std::string& serial) { m_chosenSerial = serial; }
    const std::string& chosenSerial() const { return m_chosenSerial; }
    // "another program (process N)" when the last device operation, or the
    // download, found the controller taken: another updater holds its lock,
    // or another program has claimed its DFU interface. Else empty. Read
    // after the operation returned, or after the download's result is in.
    std::string inUseBy() const;
    // Shown as the installed revision of a controller found in DFU mode:
    // its boot loader answers there, and the firmware's release is unknown.
    static constexpr const char* kDfuModeRevision = "DFU mode";
    // Why the image is not written, if it is not: it failed its checks (for
    // any controller); or the open controller is a real one and it is a test
    // image, or a file the maker did not sign that allowUnsigned did not
    // let through. While the worker runs, the image it writes is not
    // refused.
    enum eImageRefusal {
        eImageWritable,
        eImageFailedChecks,
        eTestImageForRealController,
        eUnsignedForRealController,
    };
    eImageRefusal imageRefusal() const;
    bool imageRefused() const { return imageRefusal() != eImageWritable; }
    // Lets a file the maker did not sign go to a real controller (the
    // user's choice, vq4-update --allow-unsigned). Set before the device
    // operations.
    void allowUnsigned(bool allow) { m_allowUnsigned = allow; }
    // Whether the open controller is a real one that gets a file the maker
    // did not sign only because allowUnsigned lets it: the front end warns.
    bool writesUnsignedImage() const;
    const FirmwareImage& image() const { return m_image; }
    std::uint16_t newestRelease() const { return m_image.releaseNumber(); }
    // Makes image the one the next update writes and getDeviceInfo reports
    // as the newest. An image refers to bytes it does not own: owner keeps
    // them (a FirmwareFile, say) for as long as the logic may write them.
    // Refused (false, nothing changes) while the worker runs.
    bool setImage(const FirmwareImage& image, std::shared_ptr<const void> owner = {});

    // "%d.%d.%d" of (release >> 8, (release >> 4) & 0xF, release & 0xF).
    static std::string revisionText(std::uint16_t releaseNumber);
    static Lhl2::USBDeviceFilter controllerFilter();

    void onDeviceFound(const Lhl2::USBDeviceOSHandle& handle, const Lhl2::USBDeviceFilter& filter);
    void runUpdate(UpdateResult& result);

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
    void describe(const Lhl2::USBDeviceInfo& identity, bool dfuMode, std::string& installedRevision,
                  bool& updateAvailable) const;
    bool lockController();
    static std::string lockKey(const std::string& path, const std::string& serial);
    void noteClaimRefused();
    bool dfuModeReady();
    // Takes the lock and switches the controller into DFU mode (whatever
    // image the logic carries).
    bool reachDfuMode();
    std::int32_t backUpInstalled();
    std::uint16_t knownRelease() const;
    std::int32_t verifyWritten();
    bool realControllerOpen() const;
    std::int32_t downloadImage();
    bool runsNewestAfterReboot();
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
    std::string m_lastBackup;
    std::string m_readBackProblem;
    bool m_writeVerified = false;
    std::atomic<int> m_phase{ePhaseIdle};
    std::string m_controllerKey; // the lock key of the controller the scan took
    std::unique_ptr<ControllerLock> m_lock;
    long m_lockHolder = -1;                  // -1: the lock was not refused
    std::atomic<bool> m_claimRefused{false}; // set by the worker too
    // The next logic of the process (finishTransfersBeforeTheEnd).
    VQ4UpdaterUpgradeLogic* m_nextLogic = nullptr;
};

} // namespace Lumo
