#pragma once
// The one face of the update logic towards the front ends (the wizard and
// the command-line updater): what they ask of it and what it answers. Both
// present; neither decides what a controller, an image or an update came to.
//
// The device operations (scanForDevice, enterDfuMode, findDfuDevice,
// startUpdate, listControllers, backUp) block while they talk to the
// controller; a front end that must keep answering runs them beside its loop,
// one at a time. Everything else answers at once.
//
// An update runs on the logic's own worker. What it does reaches the front
// end through the observer given to startUpdate, on the front end's own
// thread: each pollUpdate delivers what happened since the one before.
#include "hl/USBDeviceInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Lumo {

class FirmwareImage;
class IUpdateObserver;

class IUpdateLogic {
public:
    // What an update came to. The values are the numbers the wizard's
    // failure message shows ("error -2").
    enum eResult : std::int32_t {
        eNotStarted = -1,
        eRunning = 0,
        // Every block written and manifestation begun: the flash holds the
        // image, and the controller reboots into it (whether it comes back
        // is the verdict's to say).
        eSucceeded = 1,
        eDownloadFailed = -2, // the transfer ended before every block was taken
        eBackupFailed = -3,   // the installed firmware could not be saved: nothing written
        eVerifyFailed = -4,   // what was written did not read back the same
        // Stopped before the first block: nothing written, the controller
        // waits in DFU mode (the next update takes it from there).
        eStopped = -5,
    };
    // What the worker is doing.
    enum ePhase {
        ePhaseIdle,
        ePhaseBackingUp,
        ePhaseDownloading,
        ePhaseVerifying,
        ePhaseRebooting
    };
    // Why the image is not written, if it is not: it failed its checks (for
    // any controller); or the controller is a real one and the image is a
    // test image, or a file the maker did not sign that the user did not
    // let through.
    enum eImageRefusal {
        eImageWritable,
        eImageFailedChecks,
        eTestImageForRealController,
        eUnsignedForRealController,
    };
    // How a backup on request ended.
    enum eBackupOutcome {
        eBackedUp,
        eBackupNoController,
        eBackupCannotUpload, // no DFU upload: nothing sent
        eBackupInUse,        // inUseBy says who
        eBackupNoDfuMode,
        eBackupReadFailed, // the problem says why
        eBackupFileExists, // the problem names it; replacing it was not asked
        eBackupNotWritten, // the problem says why
    };

    // A controller as the logic describes it.
    struct tDeviceInfo {
        Lhl2::USBDeviceInfo identity;
        // Found as its boot loader: its firmware's release is unknown, and
        // installedRevision says "DFU mode".
        bool dfuMode = false;
        std::string installedRevision; // empty when no controller is open
        std::string newestRevision;    // of the image the logic writes
        bool updateAvailable = false;
    };
    // The image, and why it is not written to the open controller.
    struct tImageCheck {
        eImageRefusal refusal = eImageWritable;
        std::string problem; // why it failed its checks
        std::string file;    // the firmware file it comes from, or empty
    };
    // What an update came to, with what the front ends tell about it.
    struct tOutcome {
        eResult result = eRunning;
        std::uint32_t downloadedBytes = 0; // acknowledged by the controller
        std::string backupFile;            // the installed firmware, saved first
        bool verified = false;             // read back and found the same
        std::string problem;               // why the backup or the read-back failed
        std::string inUseBy;               // who had the controller, when taken
    };
    struct tBackup {
        eBackupOutcome outcome = eBackupNoController;
        std::string problem;
    };

    // Shown as the installed revision of a controller found in DFU mode.
    static constexpr const char* kDfuModeRevision = "DFU mode";
    // "%d.%d.%d" of (release >> 8, (release >> 4) & 0xF, release & 0xF).
    static std::string revisionText(std::uint16_t releaseNumber);

    virtual ~IUpdateLogic() = default;

    // --- Finding the controller --------------------------------------------
    // Takes the controller: with one connected, it; with several, the one
    // chooseSerial names or the one last updated; else none.
    virtual bool scanForDevice() = 0;
    // The controller the last scan took (newestRevision also without one).
    virtual tDeviceInfo deviceInfo() = 0;
    // Every connected controller, ordered by serial number; takes none.
    virtual std::vector<tDeviceInfo> listControllers() = 0;
    virtual void chooseSerial(const std::string& serial) = 0;
    virtual const std::string& chosenSerial() const = 0;
    // Why the last scan could not look at every bus, or empty.
    virtual const std::string& scanFailure() const = 0;
    // The serial numbers the last scan found when it could not choose.
    virtual const std::vector<std::string>& severalControllers() const = 0;
    // "another program (process N)" when the last operation found the
    // controller taken; else empty.
    virtual std::string inUseBy() const = 0;
    // Why the last operation could not lock the controller against other
    // updaters although none holds it (the lock folder cannot be used, say);
    // it sent nothing then. Else empty.
    virtual std::string lockProblem() const = 0;
    // Gives the controller's lock back once the front end is at rest after
    // an update (its verdict shown), so that another updater may take the
    // controller; the next operation that sends anything takes it again.
    // Nothing while an update runs.
    virtual void releaseController() = 0;

    // --- The image ----------------------------------------------------------
    virtual const FirmwareImage& image() const = 0;
    // Makes image the one the next update writes; owner keeps its bytes.
    // False, nothing changed, while an update runs.
    virtual bool setImage(const FirmwareImage& image, std::shared_ptr<const void> owner) = 0;
    virtual tImageCheck imageCheck() const = 0;
    // The open controller is real and gets a file the maker did not sign
    // only because the user allowed it: the front end warns.
    virtual bool writesUnsignedImage() const = 0;

    // --- Updating -----------------------------------------------------------
    virtual bool enterDfuMode() = 0;
    virtual bool findDfuDevice() = 0;
    // Starts the worker on the controller in DFU mode; observer hears of it
    // through pollUpdate. False when it cannot start (nothing was sent).
    virtual bool startUpdate(IUpdateObserver& observer) = 0;
    // Delivers to the observer what the worker did since the last call: its
    // phase, the bytes acknowledged, and last its outcome. True while there
    // is more to come; false once the outcome is delivered (or the worker
    // ended without one, which only an exception in it does).
    virtual bool pollUpdate() = 0;
    // Waits up to half a second for the worker to end.
    virtual bool isUpdateRunning() = 0;
    // Stops the update: before its first block, nothing is sent (the
    // outcome is eStopped); during the transfer, the transfer finishes and
    // only the wait for the reboot after it is cut short. The outcome is
    // told either way.
    virtual void stopUpdate() = 0;
    // The backup the last update kept before it wrote anything (empty:
    // none), once its worker has ended: also when it ended without an
    // outcome.
    virtual std::string lastBackup() const = 0;
    // The next update writes without saving the installed firmware first:
    // the user's choice after that saving failed. For that update only.
    virtual void updateWithoutBackup() = 0;

    // --- Backup on request --------------------------------------------------
    // Whether the open controller can give its firmware back.
    virtual bool canUpload() const = 0;
    // Switches the open controller into DFU mode, reads its firmware (as
    // for the backup before an update: twice, and held to the image checks)
    // and resets it, then writes it as a .dfu file to path (an existing
    // file only when replace). Nothing is sent when the file could not be
    // written anyway (FirmwareBackup::checkDestination). reading, if given,
    // is called once the firmware is about to be read.
    virtual tBackup backUp(const std::string& path, bool replace,
                           const std::function<void()>& reading) = 0;
};

} // namespace Lumo
