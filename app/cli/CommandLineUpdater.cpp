#include "CommandLineUpdater.h"

#include "ExitCode.h"
#include "FirmwareImage.h"
#include "InterruptRequest.h"
#include "ProgressView.h"
#include "VQ4UpdaterUpgradeLogic.h"
#include "gp/TimeScale.h"

#include <thread>

namespace Lumo::Cli {

using namespace std::chrono_literals;

namespace {

constexpr const char* kQuitQuestion =
    "An update is currently in progress. Interrupting the update process may damage the "
    "device.\nDo you really want to quit ?";
constexpr int kRebootChecks = 30;

} // namespace

CommandLineUpdater::CommandLineUpdater(FirmwareUpdaterConfig& config,
                                       std::function<std::uint32_t()> progress, tIo io)
    : m_config(config), m_progress(std::move(progress)), m_io(io) {}

bool CommandLineUpdater::scanAndShow() {
    if (!m_config.scanForDevice()) {
        std::fprintf(m_io.err, "No %s controller found.\n", m_config.productName.c_str());
        return false;
    }
    m_config.getDeviceInfo(m_info, m_installed, m_newest, m_updateAvailable);
    std::fprintf(m_io.out,
                 "Controller:         %s\nSerial number:      %s\nInstalled revision: %s\n"
                 "Newest revision:    %s\n",
                 m_info.product.empty() ? m_config.productName.c_str() : m_info.product.c_str(),
                 m_info.serialNumber.c_str(), m_installed.c_str(), m_newest.c_str());
    return true;
}

int CommandLineUpdater::info() {
    if (!scanAndShow())
        return ExitCode::kNoController;
    std::fprintf(m_io.out, "Update available:   %s\n", m_updateAvailable ? "yes" : "no");
    return ExitCode::kUpdated;
}

// A yes/no question on the terminal; anything but yes is no, and without a
// terminal to ask on the answer is no.
bool CommandLineUpdater::confirm(const char* question) {
    std::fprintf(m_io.err, "%s [y/N] ", question);
    std::fflush(m_io.err);
    if (!m_io.inIsTerminal) {
        std::fprintf(m_io.err, "\n");
        return false;
    }
    char answer[16] = {};
    if (!std::fgets(answer, sizeof answer, m_io.in))
        return false;
    return answer[0] == 'y' || answer[0] == 'Y';
}

int CommandLineUpdater::download() {
    std::atomic<std::int32_t> result{-1};
    if (!m_config.startUpdate(result)) {
        std::fprintf(m_io.err, "The controller is not in DFU mode; nothing was sent.\n");
        return ExitCode::kNoDfuMode;
    }
    InterruptRequest interrupts;
    ProgressView view(m_io.out, m_io.outIsTerminal, std::uint32_t(FirmwareImage::kSize));
    bool stopped = false;
    while (result.load(std::memory_order_acquire) == VQ4UpdaterUpgradeLogic::kRunning) {
        view.show(m_progress());
        auto request = interrupts.take();
        if (request != InterruptRequest::eNone && !stopped) {
            view.finish();
            if (request == InterruptRequest::eTerminate || confirm(kQuitQuestion)) {
                // The transfer itself is never cut; only the wait after it ends.
                m_config.stopUpdate();
                stopped = true;
            }
        }
        if (stopped && !m_config.isUpdateRunning())
            break;
        std::this_thread::sleep_for(50ms);
    }
    view.show(m_progress());
    view.finish();
    std::int32_t outcome = result.load(std::memory_order_acquire);
    if (stopped && outcome == VQ4UpdaterUpgradeLogic::kRunning) {
        std::fprintf(m_io.err, "Update interrupted; check the controller and update it again.\n");
        return ExitCode::kCancelled;
    }
    if (outcome != VQ4UpdaterUpgradeLogic::kSucceeded) {
        std::fprintf(m_io.err, "The download failed (result %d).\n", outcome);
        return ExitCode::kDownloadFailed;
    }
    return ExitCode::kUpdated;
}

int CommandLineUpdater::confirmRevision() {
    std::fprintf(m_io.out, "Waiting for the controller to restart...\n");
    bool back = false;
    for (int i = 0; i < kRebootChecks && !back; ++i) {
        back = m_config.scanForDevice();
        if (!back)
            GP::TimeScale::sleep(1000ms);
    }
    if (!back) {
        std::fprintf(m_io.err, "The controller did not come back after the update.\n");
        return ExitCode::kNotBack;
    }
    m_config.getDeviceInfo(m_info, m_installed, m_newest, m_updateAvailable);
    if (m_installed != m_newest) {
        std::fprintf(m_io.err, "The controller reports revision %s instead of %s.\n",
                     m_installed.c_str(), m_newest.c_str());
        return ExitCode::kWrongRevision;
    }
    std::fprintf(m_io.out, "Updated to revision %s.\n", m_installed.c_str());
    return ExitCode::kUpdated;
}

int CommandLineUpdater::update(bool assumeYes) {
    if (!scanAndShow())
        return ExitCode::kNoController;
    if (!m_updateAvailable) {
        std::fprintf(m_io.out, "The controller is up to date.\n");
        return ExitCode::kUpToDate;
    }
    char question[128];
    std::snprintf(question, sizeof question, "Update the controller from %s to %s?",
                  m_installed.c_str(), m_newest.c_str());
    if (!assumeYes && !confirm(question)) {
        std::fprintf(m_io.err, "Not updated%s.\n", m_io.inIsTerminal ? "" : " (use --yes)");
        return ExitCode::kCancelled;
    }
    std::fprintf(m_io.out, "Switching the controller into DFU mode...\n");
    if (!m_config.enterDfuMode()) {
        std::fprintf(m_io.err, "The controller could not be switched into DFU mode.\n");
        return ExitCode::kNoDfuMode;
    }
    if (int code = download(); code != ExitCode::kUpdated)
        return code;
    return confirmRevision();
}

} // namespace Lumo::Cli
