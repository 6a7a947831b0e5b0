#include "CommandLineUpdater.h"

#include "ControllerRecordText.h"
#include "ExitCode.h"
#include "ProgressView.h"
#include "QuitQuestion.h"
#include "UpdateVerdict.h"
#include "VQ4UpdaterUpgradeLogic.h"
#include "gp/InterruptRequest.h"
#include "gp/TimeScale.h"
#include "gp/Utf.h"

#include <optional>
#include <thread>
#include <unistd.h>

namespace Lumo::Cli {

using namespace std::chrono_literals;

CommandLineUpdater::CommandLineUpdater(VQ4UpdaterUpgradeLogic& logic, FirmwareUpdaterConfig& config,
                                       tIo io)
    : m_logic(logic), m_config(config), m_io(io) {}

// 0 when the controller is shown, else the exit code that says why not.
int CommandLineUpdater::scanAndShow() {
    if (!m_config.scanForDevice())
        return notFound();
    m_config.getDeviceInfo(m_info, m_installed, m_newest, m_updateAvailable);
    // The device's own strings are shown with their control characters
    // escaped: a device must not be able to drive the terminal.
    const std::string product =
        GP::Utf::escapeControls(m_info.product.empty() ? m_config.productName : m_info.product);
    const std::string serial = GP::Utf::escapeControls(m_info.serialNumber);
    // A file's image need not be the newest: it is shown as the file's.
    std::fprintf(m_io.out,
                 "Controller:         %s\nSerial number:      %s\nInstalled revision: %s\n"
                 "%s%s\n",
                 product.c_str(), serial.c_str(), m_installed.c_str(),
                 m_logic.image().isFromFile() ? "File revision:      " : "Newest revision:    ",
                 m_newest.c_str());
    if (m_logic.image().isFromFile())
        std::fprintf(m_io.out, "Origin:             %s\n", m_logic.image().origin().text().c_str());
    return 0;
}

int CommandLineUpdater::notFound() {
    if (!m_logic.scanFailure().empty()) {
        std::fprintf(m_io.err, "USB is not available (%s).\n", m_logic.scanFailure().c_str());
        return ExitCode::kUsbUnavailable;
    }
    const char* product = m_config.productName.c_str();
    if (const auto& serials = m_logic.severalControllers(); !serials.empty()) {
        std::fprintf(m_io.err, "%zu %s controllers are connected:\n", serials.size(), product);
        for (const std::string& serial : serials)
            std::fprintf(m_io.err, "  %s\n",
                         serial.empty() ? "(no serial number)"
                                        : GP::Utf::escapeControls(serial).c_str());
        std::fprintf(m_io.err, "Choose one with --serial SERIAL.\n");
        return ExitCode::kSeveralControllers;
    }
    if (!m_logic.chosenSerial().empty())
        std::fprintf(m_io.err, "No %s controller with serial number %s found.\n", product,
                     GP::Utf::escapeControls(m_logic.chosenSerial()).c_str());
    else
        std::fprintf(m_io.err, "No %s controller found.\n", product);
    return ExitCode::kNoController;
}

int CommandLineUpdater::inUse() {
    std::fprintf(m_io.err, "The controller %s is in use by %s; nothing was sent to it.\n",
                 GP::Utf::escapeControls(m_info.serialNumber).c_str(), m_logic.inUseBy().c_str());
    return ExitCode::kInUse;
}

bool CommandLineUpdater::collect(std::vector<ControllerRecord>& records) {
    records.clear();
    const std::string wouldWrite = VQ4UpdaterUpgradeLogic::revisionText(m_logic.newestRelease());
    for (const VQ4UpdaterUpgradeLogic::tListed& found : m_logic.listControllers()) {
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
    if (!collect(m_records))
        return notFound();
    if (m_records.empty())
        std::fprintf(m_io.err, "No %s controller found.\n", m_config.productName.c_str());
    ControllerRecordText::writeList(m_records, m_io.out);
    return ExitCode::kUpdated;
}

// A serial number that one controller has exactly is taken as it is, even
// when others' serial numbers start with it.
int CommandLineUpdater::choosePrefix() {
    const std::string prefix = m_logic.chosenSerial();
    if (prefix.empty())
        return 0;
    std::vector<ControllerRecord> records;
    if (!collect(records))
        return notFound();
    std::vector<std::string> fits;
    for (const ControllerRecord& r : records) {
        if (r.serial == prefix)
            return 0;
        if (r.serial.compare(0, prefix.size(), prefix) == 0)
            fits.push_back(r.serial);
    }
    if (fits.size() == 1)
        m_logic.chooseSerial(fits.front());
    if (fits.size() <= 1)
        return 0; // none: the scan says that no controller has it
    std::fprintf(m_io.err, "%zu %s controllers have a serial number starting with %s:\n",
                 fits.size(), m_config.productName.c_str(),
                 GP::Utf::escapeControls(prefix).c_str());
    for (const std::string& serial : fits)
        std::fprintf(m_io.err, "  %s\n", GP::Utf::escapeControls(serial).c_str());
    std::fprintf(m_io.err, "Choose one with more of its serial number (--serial SERIAL).\n");
    return ExitCode::kSeveralControllers;
}

int CommandLineUpdater::info() {
    if (int code = choosePrefix())
        return code;
    if (int code = scanAndShow())
        return code;
    std::fprintf(m_io.out, "Update available:   %s\nFirmware image:     %s\n",
                 m_updateAvailable ? "yes" : "no", m_logic.image().description().c_str());
    return ExitCode::kUpdated;
}

// The question before anything is sent: anything but yes is no, and without
// a terminal to ask on the answer is no.
bool CommandLineUpdater::confirmStart(const char* question) {
    std::fprintf(m_io.err, "%s [y/N] ", question);
    std::fflush(m_io.err);
    if (!m_io.inIsTerminal) {
        std::fprintf(m_io.err, "\n");
        return false;
    }
    char answer[16] = {};
    ssize_t n = ::read(m_io.in, answer, sizeof answer - 1);
    return n > 0 && (answer[0] == 'y' || answer[0] == 'Y');
}

int CommandLineUpdater::download() {
    std::atomic<std::int32_t> result{-1};
    if (!m_config.startUpdate(result)) {
        if (!m_logic.inUseBy().empty())
            return inUse();
        std::fprintf(m_io.err, "The controller is not in DFU mode; nothing was sent.\n");
        return ExitCode::kNoDfuMode;
    }
    std::optional<GP::InterruptRequest> own;
    GP::InterruptRequest& interrupts = m_interrupts ? *m_interrupts : own.emplace();
    ProgressView view(m_io.out, m_io.outIsTerminal, std::uint32_t(m_logic.image().size()));
    QuitQuestion question(m_io.err, m_io.inIsTerminal ? m_io.in : -1, view, m_io.outIsTerminal);
    bool stopped = false;
    while (result.load(std::memory_order_acquire) == VQ4UpdaterUpgradeLogic::kRunning) {
        view.show(m_logic.confirmedBytes());
        auto request = interrupts.take();
        if (request == GP::InterruptRequest::eTerminate && !stopped) {
            // A stop request from a script or service manager needs no answer.
            m_config.stopUpdate();
            stopped = true;
        } else if (request == GP::InterruptRequest::eInterrupt && !stopped && !question.isAsked()) {
            question.ask();
        }
        if (auto yes = question.answer(); yes && *yes && !stopped) {
            // The transfer itself is never cut; only the wait after it ends.
            m_config.stopUpdate();
            stopped = true;
        }
        if (stopped && !m_config.isUpdateRunning())
            break;
        std::this_thread::sleep_for(50ms);
    }
    m_stopAsked = m_stopAsked || stopped;
    // The worker is joined before anything else uses the logic: the next
    // controller of update --all starts only once it has ended.
    while (m_config.isUpdateRunning()) {
    }
    view.setNote("");
    view.show(m_logic.confirmedBytes());
    view.finish();
    std::int32_t outcome = result.load(std::memory_order_acquire);
    if (stopped && outcome == VQ4UpdaterUpgradeLogic::kRunning) {
        std::fprintf(m_io.err, "Update interrupted; check the controller and update it again.\n");
        return ExitCode::kCancelled;
    }
    if (outcome != VQ4UpdaterUpgradeLogic::kSucceeded) {
        if (!m_logic.inUseBy().empty() && m_logic.confirmedBytes() == 0)
            return inUse();
        std::fprintf(m_io.err, "The download failed (result %d).\n", outcome);
        return ExitCode::kDownloadFailed;
    }
    return ExitCode::kUpdated;
}

int CommandLineUpdater::confirmRevision() {
    std::fprintf(m_io.out, "Waiting for the controller to restart...\n");
    const std::string updatedSerial = m_info.serialNumber;
    UpdateVerdict::tSighting seen;
    UpdateVerdict::eOutcome outcome = UpdateVerdict::eNotBack;
    for (int look = 0; look <= UpdateVerdict::kRebootChecks; ++look) {
        if (look > 0)
            GP::TimeScale::sleep(UpdateVerdict::kRebootCheckInterval);
        seen = UpdateVerdict::look(m_config.scanForDevice, m_config.getDeviceInfo);
        outcome = UpdateVerdict::classify(seen, updatedSerial);
        if (UpdateVerdict::isSettled(outcome))
            break;
    }
    switch (outcome) {
    case UpdateVerdict::eRunsNewest:
        std::fprintf(m_io.out, "Updated to revision %s.\n", seen.installedRevision.c_str());
        return ExitCode::kUpdated;
    case UpdateVerdict::eOtherRelease:
        std::fprintf(m_io.err, "The controller reports revision %s instead of %s.\n",
                     seen.installedRevision.c_str(), seen.newestRevision.c_str());
        return ExitCode::kWrongRevision;
    case UpdateVerdict::eBootLoaderOnly:
        std::fprintf(m_io.err, "The controller came back in DFU mode: its firmware did not start "
                               "after the update.\n");
        return ExitCode::kNotBack;
    default:
        std::fprintf(m_io.err, "The controller did not come back after the update.\n");
        return ExitCode::kNotBack;
    }
}

bool CommandLineUpdater::imageFits(bool allowOlder, int& code) {
    const FirmwareImage& image = m_logic.image();
    if (!m_updateAvailable && !image.isFromFile()) {
        std::fprintf(m_io.out, "The controller is up to date.\n");
        code = ExitCode::kUpToDate;
        return false;
    }
    if (!m_updateAvailable && !allowOlder) {
        std::fprintf(m_io.err,
                     "Not updated: the firmware file's revision %s is not newer than the "
                     "installed %s; nothing was sent. --allow-older installs it all the same.\n",
                     m_newest.c_str(), m_installed.c_str());
        code = ExitCode::kNotNewer;
        return false;
    }
    switch (m_logic.imageRefusal()) {
    case VQ4UpdaterUpgradeLogic::eImageFailedChecks:
        if (image.isFromFile())
            std::fprintf(m_io.err, "Not updated: %s. Nothing was sent.\n",
                         image.description().c_str());
        else
            std::fprintf(m_io.err,
                         "Not updated: the firmware image this program carries failed its "
                         "checks: %s. Nothing was sent; install the program again.\n",
                         image.problem().c_str());
        code = image.isFromFile() ? ExitCode::kFileRefused : ExitCode::kImageFailedChecks;
        return false;
    case VQ4UpdaterUpgradeLogic::eTestImageForRealController:
        std::fprintf(m_io.err, "Not updated: %s %s.\n",
                     image.isFromFile() ? "the firmware is" : "this program carries",
                     image.description().c_str());
        code = ExitCode::kTestImage;
        return false;
    case VQ4UpdaterUpgradeLogic::eUnsignedForRealController:
        std::fprintf(m_io.err,
                     "Not updated: the firmware file %s is %s; nothing was sent. "
                     "--allow-unsigned writes it all the same.\n",
                     GP::Utf::escapeControls(image.file()).c_str(), image.origin().text().c_str());
        code = ExitCode::kUnsigned;
        return false;
    case VQ4UpdaterUpgradeLogic::eImageWritable:
        break;
    }
    if (m_logic.writesUnsignedImage())
        std::fprintf(m_io.err,
                     "Warning: the firmware file %s is not signed by the maker; it is written "
                     "because of --allow-unsigned.\n",
                     GP::Utf::escapeControls(image.file()).c_str());
    return true;
}

int CommandLineUpdater::update(bool assumeYes, bool allowOlder) {
    if (int code = choosePrefix())
        return code;
    if (int code = scanAndShow())
        return code;
    if (int code = 0; !imageFits(allowOlder, code))
        return code;
    char question[128];
    if (m_updateAvailable)
        std::snprintf(question, sizeof question, "Update the controller from %s to %s?",
                      m_installed.c_str(), m_newest.c_str());
    else if (m_info.releaseNumber == m_logic.newestRelease())
        std::snprintf(question, sizeof question, "Install revision %s on the controller again?",
                      m_newest.c_str());
    else
        std::snprintf(question, sizeof question,
                      "Replace revision %s on the controller with the older %s?",
                      m_installed.c_str(), m_newest.c_str());
    if (!assumeYes && !confirmStart(question)) {
        std::fprintf(m_io.err, "Not updated%s.\n", m_io.inIsTerminal ? "" : " (use --yes)");
        return ExitCode::kCancelled;
    }
    return write();
}

int CommandLineUpdater::write() {
    std::fprintf(m_io.out, "Switching the controller into DFU mode...\n");
    if (!m_config.enterDfuMode()) {
        if (!m_logic.inUseBy().empty())
            return inUse();
        std::fprintf(m_io.err, "The controller could not be switched into DFU mode.\n");
        return ExitCode::kNoDfuMode;
    }
    if (int code = download(); code != ExitCode::kUpdated)
        return code;
    return confirmRevision();
}

void CommandLineUpdater::updateRecorded(ControllerRecord& record) {
    m_logic.chooseSerial(record.serial);
    int code = scanAndShow();
    if (code == 0 && imageFits(false, code))
        code = write();
    record.exitCode = code;
    if (code == ExitCode::kUpdated)
        record.message = "updated from " + record.installed + " to " + m_newest;
    else
        record.message =
            "not updated (" + std::to_string(code) + ": " + ExitCode::meaning(code) + ")";
}

int CommandLineUpdater::updateAll(bool assumeYes) {
    if (!collect(m_records) || m_records.empty())
        return notFound();
    std::vector<ControllerRecord*> needing;
    std::string serials;
    for (ControllerRecord& r : m_records) {
        if (r.updateAvailable) {
            needing.push_back(&r);
            serials += (serials.empty() ? "" : ", ") + GP::Utf::escapeControls(r.serial);
            continue;
        }
        r.exitCode = ExitCode::kUpToDate;
        r.message =
            "no update needed (installed " + r.installed + ", the image is " + r.wouldWrite + ")";
    }
    const std::string newest = VQ4UpdaterUpgradeLogic::revisionText(m_logic.newestRelease());
    const std::string question = "Update " + std::to_string(needing.size()) + " controller" +
                                 (needing.size() == 1 ? "" : "s") + " (" + serials + ") to " +
                                 newest + ", one after another?";
    if (!needing.empty() && !assumeYes && !confirmStart(question.c_str())) {
        std::fprintf(m_io.err, "Not updated%s.\n", m_io.inIsTerminal ? "" : " (use --yes)");
        for (ControllerRecord* r : needing) {
            r->exitCode = ExitCode::kCancelled;
            r->message = "not updated (not confirmed)";
        }
        needing.clear();
    }
    // One catcher for the whole run: an interrupt between two controllers
    // (while one restarts, say) starts no further one either.
    GP::InterruptRequest interrupts;
    m_interrupts = &interrupts;
    for (std::size_t n = 0; n < needing.size(); ++n) {
        ControllerRecord& r = *needing[n];
        if (m_stopAsked) {
            r.exitCode = ExitCode::kCancelled;
            r.message = "not started: the update was interrupted";
            continue;
        }
        std::fprintf(m_io.out, "\nController %zu of %zu:\n", n + 1, needing.size());
        updateRecorded(r);
        if (interrupts.take() != GP::InterruptRequest::eNone)
            m_stopAsked = true;
        if (m_stopAsked && n + 1 < needing.size())
            std::fprintf(m_io.err, "Interrupted: the other controllers are not started.\n");
    }
    m_interrupts = nullptr;
    std::fprintf(m_io.out, "\n");
    ControllerRecordText::writeSummary(m_records, m_io.out);
    return overallCode(m_records);
}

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
