/*
 * Runs the list, info, update, update --all and backup commands on top of IUpdateLogic; each
 * command writes its results into the command's UpdateRecord and ends in m_report.finish with an
 * ExitCode. An update goes through choosePrefix, scanAndShow and imageFits, then confirmStart asks
 * the question, and write switches the controller into DFU mode. download then starts the logic's
 * worker, which calls back onPhase, onProgress and onFinished while follow polls it and reacts to
 * interrupt requests. confirmRevision then waits for the controller to return. Interrupts are
 * taken from m_signals and latched in m_stopAsked, which is never cleared here; that is how update
 * --all stops starting further controllers.
 */
#include "cli/CommandLineUpdater.h"

#include "cli/ExitCode.h"
#include "cli/ProgressView.h"
#include "cli/QuitQuestion.h"
#include "firmware/FirmwareImage.h"
#include "gp/InterruptRequest.h"
#include "gp/TimeScale.h"
#include "gp/Utf.h"
#include "update/FirmwareBackup.h"
#include "update/UpdateVerdict.h"

#include <cerrno>
#include <optional>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace Lumo::Cli {

using namespace std::chrono_literals;

namespace {

// Shared by write, for a stop that comes right after the switch into DFU mode, and by
// downloadOutcome, for the eStopped result.
const char* const kStoppedInDfuMode =
    "Stopped before anything was written: the controller waits in DFU mode with its firmware "
    "untouched. Run the update again to finish it.";

} // namespace

// The image description, and for an image read from a file its path, are filled once, before any
// command runs, so they are present whatever the command's outcome.
CommandLineUpdater::CommandLineUpdater(IUpdateLogic& logic, const FirmwareUpdaterConfig& config,
                                       tIo io, CommandReport& report)
    : m_logic(logic), m_config(config), m_io(io), m_report(report), m_record(report.record()) {
    const FirmwareImage& image = m_logic.image();
    m_record.image = UpdateRecord::tImage::of(image);
    if (image.isFromFile())
        m_record.firmwareFile = image.file();
}

// The steps of an update go where its progress goes.
void CommandLineUpdater::step(const char* text) {
    // The flush makes each step line appear before the long call that follows it, even when the
    // progress stream is buffered.
    std::fprintf(m_report.view().progress(), "%s\n", text);
    std::fflush(m_report.view().progress());
}

int CommandLineUpdater::scanAndShow() {
    // A failed scan has several causes; notFound tells them apart from the logic's state.
    if (!m_logic.scanForDevice())
        return notFound();
    // m_info is kept for later steps: imageFits, update, write and the return checks all read it.
    m_info = m_logic.deviceInfo();
    const Lhl2::USBDeviceInfo& identity = m_info.identity;
    // A built record moved in: std::optional<tController> is instantiated
    // inside UpdateRecord, before tController's default member initialisers
    // may be used, so clang holds it not default-constructible there.
    UpdateRecord::tController& c = m_record.controller.emplace(UpdateRecord::tController{});
    c.product = identity.product.empty() ? m_config.productName : identity.product;
    c.serialNumber = identity.serialNumber;
    c.dfuMode = m_info.dfuMode;
    // installedRelease stays unset for a controller found in DFU mode.
    if (!c.dfuMode)
        c.installedRelease = m_info.installedRevision;
    c.vendorId = identity.vendorId;
    c.productId = identity.productId;
    m_record.updateAvailable = m_info.updateAvailable;
    m_report.controllerFound();
    return 0;
}

int CommandLineUpdater::notFound() {
    // The checks go from widest to narrowest. A USB failure hides everything else, several
    // matching controllers need --serial, and only after that is the controller simply absent.
    if (!m_logic.scanFailure().empty()) {
        m_record.usbFailure = m_logic.scanFailure();
        error("USB is not available (" + m_logic.scanFailure() + ").");
        return ExitCode::kUsbUnavailable;
    }
    const char* product = m_config.productName.c_str();
    if (const auto& serials = m_logic.severalControllers(); !serials.empty()) {
        m_record.severalControllers = serials;
        std::string text =
            std::to_string(serials.size()) + " " + product + " controllers are connected:\n";
        for (const std::string& serial : serials)
            text += "  " +
                    (serial.empty() ? "(no serial number)" : GP::Utf::escapeControls(serial)) +
                    "\n";
        error(text + "Choose one with --serial SERIAL.");
        return ExitCode::kSeveralControllers;
    }
    // When --serial was given, the message names it, so a mistyped serial is visible.
    if (!m_logic.chosenSerial().empty())
        m_report.sayf(UpdateRecord::eError, "No %s controller with serial number %s found.",
                      product, GP::Utf::escapeControls(m_logic.chosenSerial()).c_str());
    else
        m_report.sayf(UpdateRecord::eError, "No %s controller found.", product);
    return ExitCode::kNoController;
}

int CommandLineUpdater::inUse() {
    m_record.inUseBy = m_logic.inUseBy();
    m_report.sayf(
        UpdateRecord::eError, "The controller %s is in use by %s; nothing was sent to it.",
        GP::Utf::escapeControls(m_info.identity.serialNumber).c_str(), m_logic.inUseBy().c_str());
    return ExitCode::kInUse;
}

int CommandLineUpdater::noLock() {
    m_record.lockProblem = m_logic.lockProblem();
    m_report.sayf(UpdateRecord::eError,
                  "The controller %s could not be locked against other updaters (%s); nothing "
                  "was sent to it.",
                  GP::Utf::escapeControls(m_info.identity.serialNumber).c_str(),
                  GP::Utf::escapeControls(m_logic.lockProblem()).c_str());
    return ExitCode::kNoLock;
}

// Returns false only when the list is empty and the scan reported a failure; an empty list without
// a failure means no controller is connected. wouldWrite is the same for every record, taken from
// the loaded image's release.
bool CommandLineUpdater::collect(std::vector<ControllerRecord>& records) {
    records.clear();
    const std::string wouldWrite = IUpdateLogic::revisionText(m_logic.image().releaseNumber());
    for (const IUpdateLogic::tDeviceInfo& found : m_logic.listControllers()) {
        ControllerRecord r;
        r.serial = found.identity.serialNumber;
        r.dfuMode = found.dfuMode;
        r.installed = found.installedRevision;
        r.wouldWrite = wouldWrite;
        r.updateAvailable = found.updateAvailable;
        records.push_back(std::move(r));
    }
    return !records.empty() || m_logic.scanFailure().empty();
}

int CommandLineUpdater::list() {
    m_record.everyController = true;
    if (!collect(m_record.controllers))
        return m_report.finish(notFound());
    // Not an error: a script reads an empty list.
    if (m_record.controllers.empty())
        m_report.sayf(UpdateRecord::eWarning, "No %s controller found.",
                      m_config.productName.c_str());
    // list sends nothing, yet an interrupt during the scan still ends it with kCancelled and the
    // stop message.
    return m_report.finish(stopRequested() ? stoppedBeforeSending() : ExitCode::kUpdated);
}

// A serial number that one controller has exactly is taken as it is, even
// when others' serial numbers start with it.
int CommandLineUpdater::choosePrefix() {
    // Returns 0 to go on, or an exit code. Example with controllers AB12 and AB34: prefix AB12
    // matches exactly and returns 0; prefix AB fits both and gives kSeveralControllers; prefix AB3
    // fits one, and AB34 is chosen.
    const std::string prefix = m_logic.chosenSerial();
    if (prefix.empty())
        return 0;
    std::vector<ControllerRecord> records;
    // A failed collect is reported like any failed scan, for instance USB not available.
    if (!collect(records))
        return notFound();
    std::vector<std::string> fits;
    for (const ControllerRecord& r : records) {
        if (r.serial == prefix)
            return 0;
        if (r.serial.compare(0, prefix.size(), prefix) == 0)
            fits.push_back(r.serial);
    }
    // The logic is narrowed to the full serial number, so the scan that follows finds exactly that
    // controller.
    if (fits.size() == 1)
        m_logic.chooseSerial(fits.front());
    if (fits.size() <= 1)
        return 0; // none: the scan says that no controller has it
    m_record.severalControllers = fits;
    std::string text = std::to_string(fits.size()) + " " + m_config.productName +
                       " controllers have a serial number starting with " +
                       GP::Utf::escapeControls(prefix) + ":\n";
    for (const std::string& serial : fits)
        text += "  " + GP::Utf::escapeControls(serial) + "\n";
    error(text + "Choose one with more of its serial number (--serial SERIAL).");
    return ExitCode::kSeveralControllers;
}

int CommandLineUpdater::info() {
    // Usage-level problems, such as an ambiguous prefix, end the command before any scan for one
    // controller.
    if (int code = choosePrefix())
        return m_report.finish(code);
    const int code = scanAndShow();
    return m_report.finish(code == 0 && stopRequested() ? stoppedBeforeSending() : code);
}

// The question before anything is sent: anything but yes is no, and without
// a terminal to ask on the answer is no.
// A stop request while it waits for the answer is a no.
bool CommandLineUpdater::confirmStart(const char* question) {
    // The question goes to the error stream, so the document on stdout under --json stays unmixed.
    std::fprintf(m_io.err, "%s [y/N] ", question);
    std::fflush(m_io.err);
    // Without a terminal the prompt line is ended and the answer is no, without reading the input
    // at all.
    if (!m_io.inIsTerminal) {
        std::fprintf(m_io.err, "\n");
        return false;
    }
    // Waits on the input and on the signal catcher's wake descriptor together, so an interrupt
    // ends the wait without a keypress. A negative wake descriptor is left out by passing a count
    // of 1, and poll is retried when a signal cuts it short (EINTR).
    pollfd waits[2] = {{m_io.in, POLLIN, 0}, {m_signals.wakeFd(), POLLIN, 0}};
    while (::poll(waits, waits[1].fd >= 0 ? 2 : 1, -1) < 0 && errno == EINTR) {
    }
    if (stopRequested()) {
        std::fprintf(m_io.err, "\n");
        return false;
    }
    // Only the first character decides. "y", "yes" and "Yes" are yes; "n", an empty line, end of
    // input (n == 0) and a read error (n < 0) are no.
    char answer[16] = {};
    ssize_t n = ::read(m_io.in, answer, sizeof answer - 1);
    return n > 0 && (answer[0] == 'y' || answer[0] == 'Y');
}

// take consumes the pending request, and m_stopAsked latches it, so every later call still sees
// the stop.
bool CommandLineUpdater::stopRequested() {
    if (m_signals.take() != GP::InterruptRequest::eNone)
        m_stopAsked = true;
    return m_stopAsked;
}

int CommandLineUpdater::stoppedBeforeSending() {
    error("Stopped; nothing was sent to the controller.");
    return ExitCode::kCancelled;
}

// The per-download state is reset because under update --all the same object downloads to one
// controller after another.
int CommandLineUpdater::download() {
    m_outcome = IUpdateLogic::tOutcome();
    m_acknowledged = 0;
    m_writing = false;
    // startUpdate gets this object as the receiver of phase, progress and outcome callbacks. When
    // it refuses, the causes are told apart in the order in use, lock problem, not in DFU mode.
    if (!m_logic.startUpdate(*this)) {
        if (!m_logic.inUseBy().empty())
            return inUse();
        if (!m_logic.lockProblem().empty())
            return noLock();
        error("The controller is not in DFU mode; nothing was sent.");
        return ExitCode::kNoDfuMode;
    }
    RecordView& shown = m_report.view();
    // The bar's total is the image size in bytes, and onProgress feeds it the acknowledged count.
    ProgressView view(shown.progress(), shown.progressIsTerminal(),
                      std::uint32_t(m_logic.image().size()));
    const bool stopped = follow(view);
    // A stop seen in follow is latched too, so update --all starts no further controller after it.
    m_stopAsked = m_stopAsked || stopped;
    // The worker is joined before anything else uses the logic: the next
    // controller of update --all starts only once it has ended.
    while (m_logic.isUpdateRunning())
        std::this_thread::sleep_for(1ms);
    m_logic.pollUpdate(); // what the worker did last
    noteBackup();
    // The progress is shown once blocks are being written: a stop or a
    // failed backup before them shows none.
    if (m_writing) {
        view.setNote("");
        view.show(m_acknowledged);
        view.finish();
    }
    // Recorded whatever the outcome, so a failed download still shows how far it got.
    m_record.downloadedBytes = m_acknowledged;
    return downloadOutcome(m_outcome);
}

// A stop request needs no answer, and neither does an interrupt before the
// first block: nothing has been written that could be left half done.
bool CommandLineUpdater::follow(ProgressView& view) {
    QuitQuestion question(m_io.err, m_io.inIsTerminal ? m_io.in : -1, view,
                          m_report.view().progressIsTerminal());
    // A stop asked before the download began, during the switch into DFU mode for example, stops
    // the update at once.
    bool stopped = m_stopAsked;
    if (stopped)
        m_logic.stopUpdate();
    bool shown = false;
    // Each pass, about every 50 ms, shows progress once writing has begun, takes one interrupt
    // request and reacts to it.
    while (m_logic.pollUpdate()) {
        if (m_writing && !shown) {
            view.show(0); // the bar starts at its start, however fast the first blocks go
            shown = true;
        }
        if (m_writing)
            view.show(m_acknowledged);
        const auto request = m_signals.take();
        // A terminate request always stops. An interrupt stops directly only before the first
        // block; once blocks are written it asks the quit question instead, and only once.
        // Example: Ctrl-C at 0 bytes stops, Ctrl-C at 40000 bytes asks, and a second Ctrl-C while
        // asking is ignored.
        if (!stopped && (request == GP::InterruptRequest::eTerminate ||
                         (request == GP::InterruptRequest::eInterrupt && !m_writing))) {
            m_logic.stopUpdate();
            stopped = true;
        } else if (request == GP::InterruptRequest::eInterrupt && !stopped && !question.isAsked()) {
            question.ask();
        }
        if (auto yes = question.answer(); yes && *yes && !stopped) {
            // The transfer itself is never cut; only the wait after it ends.
            m_logic.stopUpdate();
            stopped = true;
        }
        // After a stop the loop waits only until the worker has ended; otherwise it runs until
        // pollUpdate reports nothing more.
        if (stopped && !m_logic.isUpdateRunning())
            break;
        std::this_thread::sleep_for(50ms);
    }
    return stopped;
}

// The total is not used, since the bar already has the image size. m_writing latches as soon as
// any byte is acknowledged.
void CommandLineUpdater::onProgress(std::uint32_t acknowledged, std::uint32_t) {
    m_acknowledged = acknowledged;
    m_writing = m_writing || acknowledged > 0;
}

void CommandLineUpdater::onFinished(const IUpdateLogic::tOutcome& outcome) {
    m_outcome = outcome;
}

// An empty name means no backup was made. This runs after the worker ended and before the outcome
// is judged, so a backup made before a failed write is still reported.
void CommandLineUpdater::noteBackup() {
    const std::string file = m_logic.lastBackup();
    if (file.empty())
        return;
    m_record.backupFile = file;
    m_report.say(UpdateRecord::eInfoLevel, "The firmware the controller ran is saved as " +
                                               GP::Utf::escapeControls(file) + ".");
}

int CommandLineUpdater::downloadOutcome(const IUpdateLogic::tOutcome& outcome) {
    const std::string problem = GP::Utf::escapeControls(outcome.problem);
    switch (outcome.result) {
    case IUpdateLogic::eStopped:
        error(kStoppedInDfuMode);
        return ExitCode::kCancelled;
    case IUpdateLogic::eRunning:
        error("The update ended without an outcome; check the controller and update it again.");
        return ExitCode::kCancelled;
    case IUpdateLogic::eSucceeded:
        // verified is set only when a read-back took place, so the record tells "not checked"
        // (unset) apart from "failed" (false).
        if (outcome.verified) {
            m_record.verified = true;
            m_report.say(UpdateRecord::eInfoLevel,
                         "The firmware written was read back and is the same.");
        }
        return ExitCode::kUpdated;
    case IUpdateLogic::eBackupFailed:
        error("Not updated: the firmware the controller runs could not be saved first: " + problem +
              ". Nothing was written to it; --no-backup updates without saving it.");
        return ExitCode::kBackupFailed;
    case IUpdateLogic::eVerifyFailed:
        m_record.verified = false;
        error("The firmware written did not read back as it was written: " + problem +
              ". Update the controller again.");
        return ExitCode::kVerifyFailed;
    default:
        // An in-use report counts only when no byte went out; otherwise the failure is reported
        // with its numeric result.
        if (!outcome.inUseBy.empty() && outcome.downloadedBytes == 0)
            return inUse();
        m_report.sayf(UpdateRecord::eError, "The download failed (result %d).",
                      int(outcome.result));
        return ExitCode::kDownloadFailed;
    }
}

void CommandLineUpdater::onPhase(IUpdateLogic::ePhase phase) {
    // The downloading phase starts the bar even before the first block is acknowledged.
    if (phase == IUpdateLogic::ePhaseDownloading)
        m_writing = true;
    // A repeated phase prints nothing. updateRecorded resets m_shownPhase, so the next controller
    // prints its steps again.
    if (phase == m_shownPhase)
        return;
    m_shownPhase = phase;
    if (phase == IUpdateLogic::ePhaseBackingUp)
        step("Saving the firmware the controller runs now...");
    else if (phase == IUpdateLogic::ePhaseVerifying)
        step("Reading the written firmware back...");
}

// The file is looked at first: one that could not be written is no reason
// to look for the controller, let alone to switch it.
int CommandLineUpdater::backup(const std::string& path, bool replace) {
    std::string problem;
    // eDone means the destination can be written. Anything else ends the command before any scan,
    // with a --force hint only for an existing file.
    if (const auto file = FirmwareBackup::checkDestination(path, replace, problem);
        file != FirmwareBackup::eDone) {
        error("Not saved: " + GP::Utf::escapeControls(problem) +
              "; nothing was sent to the controller." +
              (file == FirmwareBackup::eExists ? " --force replaces an existing file." : ""));
        return m_report.finish(ExitCode::kBackupNotWritten);
    }
    if (int code = choosePrefix())
        return m_report.finish(code);
    if (int code = scanAndShow())
        return m_report.finish(code);
    // Upload support is only known after the scan, so it is checked here, before the controller is
    // switched.
    if (!m_logic.canUpload()) {
        error("The controller cannot give its firmware back (it offers no DFU upload); nothing "
              "was sent.");
        return m_report.finish(ExitCode::kCannotUpload);
    }
    // A stop from here on lets the switch and the read end (they are
    // bounded, and the controller is reset to its firmware after them).
    if (stopRequested())
        return m_report.finish(stoppedBeforeSending());
    step("Switching the controller into DFU mode...");
    const std::string shownPath = GP::Utf::escapeControls(path);
    // The callback prints the second step once the switch is done and the read begins.
    const IUpdateLogic::tBackup backup =
        m_logic.backUp(path, replace, [this] { step("Reading its firmware..."); });
    // A lock problem is checked before the outcome, since no outcome below describes it.
    if (!m_logic.lockProblem().empty())
        return m_report.finish(noLock());
    problem = GP::Utf::escapeControls(backup.problem);
    switch (backup.outcome) {
    case IUpdateLogic::eBackedUp:
        break;
    case IUpdateLogic::eBackupInUse:
        return m_report.finish(inUse());
    case IUpdateLogic::eBackupFileExists:
        error("Not saved: " + problem + ". --force replaces an existing file.");
        return m_report.finish(ExitCode::kBackupNotWritten);
    case IUpdateLogic::eBackupNotWritten:
        error("Not saved: " + problem + ".");
        return m_report.finish(ExitCode::kBackupNotWritten);
    case IUpdateLogic::eBackupReadFailed:
        error("Not saved: " + problem + ".");
        return m_report.finish(ExitCode::kBackupFailed);
    // All three outcomes mean the controller never reached a state to read from, so they share one
    // message and kNoDfuMode.
    case IUpdateLogic::eBackupCannotUpload:
    case IUpdateLogic::eBackupNoController:
    case IUpdateLogic::eBackupNoDfuMode:
        error("The controller could not be switched into DFU mode; nothing was saved.");
        return m_report.finish(ExitCode::kNoDfuMode);
    }
    m_record.backupFile = path;
    m_report.say(UpdateRecord::eInfoLevel, "Saved the controller's firmware as " + shownPath + ".");
    // The file is already saved at this point, so a controller that does not return still leaves
    // the backup in place.
    if (!backFromBackup()) {
        error("The controller did not come back from DFU mode; disconnect it and connect it "
              "again.");
        return m_report.finish(ExitCode::kNotBack);
    }
    m_report.say(UpdateRecord::eInfoLevel, "The controller runs its firmware again.");
    return m_report.finish(ExitCode::kUpdated);
}

// Any settled outcome counts, unlike after an update, where confirmRevision also checks the
// release.
bool CommandLineUpdater::backFromBackup() {
    UpdateVerdict::tSighting seen;
    // A backup changes no release: running its firmware, whichever, is back.
    return UpdateVerdict::isSettled(awaitReturn(m_info.identity.serialNumber, seen));
}

UpdateVerdict::eOutcome CommandLineUpdater::awaitReturn(const std::string& serial,
                                                        UpdateVerdict::tSighting& seen) {
    step("Waiting for the controller to restart...");
    UpdateVerdict::eOutcome outcome = UpdateVerdict::eNotBack;
    // Looks kRebootChecks + 1 times: the first look is immediate, and each later one waits
    // kRebootCheckInterval, scaled by GP::TimeScale. The loop always runs at least once, so seen
    // holds the last sighting.
    for (int look = 0; look <= UpdateVerdict::kRebootChecks; ++look) {
        if (look > 0)
            GP::TimeScale::sleep(UpdateVerdict::kRebootCheckInterval);
        seen = UpdateVerdict::look(m_logic);
        outcome = UpdateVerdict::classify(seen, serial);
        if (UpdateVerdict::isSettled(outcome))
            break;
    }
    return outcome;
}

// Only eRunsNewest counts as success. Another release is recorded but fails with kWrongRevision,
// and a controller back in DFU mode means its new firmware did not start.
int CommandLineUpdater::confirmRevision() {
    UpdateVerdict::tSighting seen;
    switch (awaitReturn(m_info.identity.serialNumber, seen)) {
    case UpdateVerdict::eRunsNewest:
        m_record.releaseAfterUpdate = seen.installedRevision;
        m_report.say(UpdateRecord::eInfoLevel,
                     "Updated to revision " + seen.installedRevision + ".");
        return ExitCode::kUpdated;
    case UpdateVerdict::eOtherRelease:
        m_record.releaseAfterUpdate = seen.installedRevision;
        error("The controller reports revision " + seen.installedRevision + " instead of " +
              seen.newestRevision + ".");
        return ExitCode::kWrongRevision;
    case UpdateVerdict::eBootLoaderOnly:
        error("The controller came back in DFU mode: its firmware did not start after the update.");
        return ExitCode::kNotBack;
    default:
        error("The controller did not come back after the update.");
        return ExitCode::kNotBack;
    }
}

bool CommandLineUpdater::imageFits(bool allowOlder, int& code) {
    const FirmwareImage& image = m_logic.image();
    // A built-in image with no update available is no error: it ends with kUpToDate. A file image
    // that is not newer needs allowOlder. Example: installed 0.2.7 with a 0.2.7 file gives
    // kNotNewer without --allow-older.
    if (!m_info.updateAvailable && !image.isFromFile()) {
        m_report.say(UpdateRecord::eInfoLevel, "The controller is up to date.");
        code = ExitCode::kUpToDate;
        return false;
    }
    if (!m_info.updateAvailable && !allowOlder) {
        m_report.sayf(UpdateRecord::eError,
                      "Not updated: the firmware file's revision %s is not newer than the "
                      "installed %s; nothing was sent. --allow-older installs it all the same.",
                      m_info.newestRevision.c_str(), m_info.installedRevision.c_str());
        code = ExitCode::kNotNewer;
        return false;
    }
    // The refusal comes from the logic's check of the image against this controller; only
    // eImageWritable lets the update go on.
    switch (m_logic.imageCheck().refusal) {
    case IUpdateLogic::eImageFailedChecks:
        if (image.isFromFile())
            error("Not updated: " + image.description() + ". Nothing was sent.");
        else
            error("Not updated: the firmware image this program carries failed its checks: " +
                  image.problem() + ". Nothing was sent; install the program again.");
        code = image.isFromFile() ? ExitCode::kFileRefused : ExitCode::kImageFailedChecks;
        return false;
    case IUpdateLogic::eTestImageForRealController:
        error(std::string("Not updated: ") +
              (image.isFromFile() ? "the firmware is " : "this program carries ") +
              image.description() + ".");
        code = ExitCode::kTestImage;
        return false;
    case IUpdateLogic::eUnsignedForRealController:
        error("Not updated: the firmware file " + GP::Utf::escapeControls(image.file()) + " is " +
              image.origin().text() +
              "; nothing was sent. --allow-unsigned writes it all the same.");
        code = ExitCode::kUnsigned;
        return false;
    case IUpdateLogic::eImageWritable:
        break;
    }
    // An unsigned file that passed (because of --allow-unsigned) is still named in a warning.
    if (m_logic.writesUnsignedImage())
        m_report.say(UpdateRecord::eWarning,
                     "Warning: the firmware file " + GP::Utf::escapeControls(image.file()) +
                         " is not signed by the maker; it is written because of --allow-unsigned.");
    return true;
}

int CommandLineUpdater::update(bool assumeYes, bool allowOlder) {
    if (int code = choosePrefix())
        return m_report.finish(code);
    if (int code = scanAndShow())
        return m_report.finish(code);
    if (int code = 0; !imageFits(allowOlder, code))
        return m_report.finish(code);
    const char* installed = m_info.installedRevision.c_str();
    const char* newest = m_info.newestRevision.c_str();
    char question[128];
    // The wording follows the case: an update available names both revisions, an equal release
    // number means reinstalling, and otherwise the file is older.
    if (m_info.updateAvailable)
        std::snprintf(question, sizeof question, "Update the controller from %s to %s?", installed,
                      newest);
    else if (m_info.identity.releaseNumber == m_logic.image().releaseNumber())
        std::snprintf(question, sizeof question, "Install revision %s on the controller again?",
                      newest);
    else
        std::snprintf(question, sizeof question,
                      "Replace revision %s on the controller with the older %s?", installed,
                      newest);
    // On a no, a pending stop is reported as a stop rather than as a refusal.
    if (!assumeYes && !confirmStart(question)) {
        if (stopRequested())
            return m_report.finish(stoppedBeforeSending());
        error(m_io.inIsTerminal ? "Not updated." : "Not updated (use --yes).");
        return m_report.finish(ExitCode::kCancelled);
    }
    return m_report.finish(write());
}

// A stop during the switch into DFU mode lets the switch end (it is bounded)
// and sends nothing after it; one during the transfer lets the transfer end,
// and the controller's return is then looked for as always, so that what
// is reported is what became of the flash.
int CommandLineUpdater::write() {
    // The stop is checked both before and after the switch, because the switch is let run to its
    // end once started.
    if (stopRequested())
        return stoppedBeforeSending();
    step("Switching the controller into DFU mode...");
    if (!m_logic.enterDfuMode()) {
        if (!m_logic.inUseBy().empty())
            return inUse();
        if (!m_logic.lockProblem().empty())
            return noLock();
        error("The controller could not be switched into DFU mode.");
        return ExitCode::kNoDfuMode;
    }
    if (stopRequested()) {
        error(kStoppedInDfuMode);
        return ExitCode::kCancelled;
    }
    // Only a successful download goes on to wait for the controller and check its revision.
    if (int code = download(); code != ExitCode::kUpdated)
        return code;
    return confirmRevision();
}

void CommandLineUpdater::updateRecorded(ControllerRecord& record) {
    // The controller is chosen by its full serial number, and older files are never allowed under
    // --all.
    m_logic.chooseSerial(record.serial);
    m_shownPhase = IUpdateLogic::ePhaseIdle;
    int code = scanAndShow();
    if (code == 0 && imageFits(false, code))
        code = write();
    // Copied out before the per-controller fields are cleared, so each ControllerRecord keeps its
    // own results.
    record.exitCode = code;
    record.downloadedBytes = m_record.downloadedBytes;
    record.releaseAfterUpdate = m_record.releaseAfterUpdate;
    record.backupFile = m_record.backupFile;
    record.verified = m_record.verified;
    // The command's record holds no one controller of the many.
    m_record.controller.reset();
    m_record.updateAvailable.reset();
    m_record.releaseAfterUpdate.reset();
    m_record.downloadedBytes.reset();
    m_record.backupFile.reset();
    m_record.verified.reset();
    m_record.severalControllers.clear();
    m_record.inUseBy.reset();
    m_record.lockProblem.reset();
    m_record.usbFailure.reset();
    // Example: a failure gives "not updated (code: meaning)" with the code's number and
    // ExitCode::meaning.
    if (code == ExitCode::kUpdated)
        record.message = "updated from " + record.installed + " to " + m_info.newestRevision;
    else
        record.message =
            "not updated (" + std::to_string(code) + ": " + ExitCode::meaning(code) + ")";
}

int CommandLineUpdater::updateAll(bool assumeYes) {
    m_record.everyController = true;
    // An empty list counts as not found here, unlike list, where it is no error.
    if (!collect(m_record.controllers) || m_record.controllers.empty())
        return m_report.finish(notFound());
    // needing holds pointers into m_record.controllers, so that vector must not grow or shrink
    // until the loop below ends.
    std::vector<ControllerRecord*> needing;
    std::string serials;
    for (ControllerRecord& r : m_record.controllers) {
        if (r.updateAvailable) {
            needing.push_back(&r);
            serials += (serials.empty() ? "" : ", ") + GP::Utf::escapeControls(r.serial);
            continue;
        }
        // Controllers that need no update get their record filled at once and are never scanned
        // again.
        r.exitCode = ExitCode::kUpToDate;
        r.message =
            "no update needed (installed " + r.installed + ", the image is " + r.wouldWrite + ")";
    }
    const std::string newest = IUpdateLogic::revisionText(m_logic.image().releaseNumber());
    // Example: two controllers give "Update 2 controllers (A1, B2) to 0.2.8, one after another?".
    const std::string question = "Update " + std::to_string(needing.size()) + " controller" +
                                 (needing.size() == 1 ? "" : "s") + " (" + serials + ") to " +
                                 newest + ", one after another?";
    // A no, or a stop while asking, marks every controller that needed an update as cancelled, and
    // the loop below then has nothing to do.
    if (!needing.empty() && !assumeYes && !confirmStart(question.c_str())) {
        error(stopRequested()     ? "Stopped; nothing was sent to the controllers."
              : m_io.inIsTerminal ? "Not updated."
                                  : "Not updated (use --yes).");
        for (ControllerRecord* r : needing) {
            r->exitCode = ExitCode::kCancelled;
            r->message = "not updated (not confirmed)";
        }
        needing.clear();
    }
    // The command's one catcher holds for the whole run: an interrupt
    // between two controllers (while one restarts, say) starts no further
    // one either.
    for (std::size_t n = 0; n < needing.size(); ++n) {
        ControllerRecord& r = *needing[n];
        if (stopRequested()) {
            r.exitCode = ExitCode::kCancelled;
            r.message = "not started: the update was interrupted";
            continue;
        }
        const std::string heading =
            "\nController " + std::to_string(n + 1) + " of " + std::to_string(needing.size()) + ":";
        step(heading.c_str());
        updateRecorded(r);
        // The message is printed only when controllers remain after this one.
        if (stopRequested() && n + 1 < needing.size())
            error("Interrupted: the other controllers are not started.");
    }
    return m_report.finish(overallCode(m_record.controllers));
}

// Records with no update available or with kUpToDate are skipped. Examples: all updated, or none
// needing it, give kUpdated. Two updated and one failed give kSomeUpdated. None updated, with
// kInUse and kNoDfuMode, give kNoneUpdated, while two kInUse failures give kInUse. Cancelled
// controllers count as failures.
int CommandLineUpdater::overallCode(const std::vector<ControllerRecord>& records) {
    int updated = 0;
    std::vector<int> failures;
    for (const ControllerRecord& r : records) {
        if (!r.updateAvailable || r.exitCode == ExitCode::kUpToDate)
            continue;
        if (r.exitCode == ExitCode::kUpdated)
            ++updated;
        else
            failures.push_back(r.exitCode);
    }
    if (failures.empty())
        return ExitCode::kUpdated;
    if (updated > 0)
        return ExitCode::kSomeUpdated;
    for (int code : failures)
        if (code != failures.front())
            return ExitCode::kNoneUpdated;
    return failures.front();
}

} // namespace Lumo::Cli
