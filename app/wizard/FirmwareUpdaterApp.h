#pragma once
// The updater's application object: on initialize it refuses a second
// instance, loads the wizard's stylesheet, builds the update wizard, hands
// it the logic's operations and shows it in a fixed-size window of 627 × 335
// client pixels. It answers the commands 30003 (about panel), 40000 and
// 40001 (the maker's knowledge base and web site) and the quit query.
//
// Device operations run through a DeviceOperationRunner, so the window
// keeps answering while they block; the pointer over it shows the wait
// cursor meanwhile, input waits (but for a question or notice shown, which
// may be answered at any time), and a quit asked for meanwhile waits for the
// operation and is then asked again.
//
// Quit during an update: the user is asked in the wizard's question panel,
// which waits for nothing: the loop, the update and its checks go on while
// the question is shown, and another quit meanwhile asks no second one. On
// No (or Escape) nothing changes. On Yes the quit comes again: the worker's
// final wait is interrupted (stopUpdate), but the transfer is never cut: the
// window says that the update is being finished and stays until the worker
// has ended, then the program quits. A Yes after the update has ended quits
// at once.
//
// A stop request from the system (SIGTERM, SIGHUP: the session ends, a
// service manager or kill, the terminal closed) needs no answer: it is the
// quit as if QUIT was clicked, and during an update the Yes path without the
// question (a question shown goes). No transfer starts after it.
//
// Firmware files: one given on the command line, handed over by a second
// start (event 10003) or dropped onto the window all go through
// takeFirmwareFile. Reading the file (FirmwareFile) happens only while no
// update runs; a file that arrives during a device operation waits for its
// end.
//
// A start that takes a picture (--screenshot) runs on its own: it neither
// hands over to a running window nor takes hand-overs. Any other start
// while a window is open hands its file over, brings that window to the
// front, says so on standard error and ends.
#include "uia/application/Application.h"
#include "update/FirmwareUpdaterConfig.h"
#include "wizard/DeviceOperationRunner.h"
#include "wizard/UpdaterOptions.h"

#include <boost/function.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Lumo {

class FirmwareUpdaterWindow;
class IUpdateLogic;
class SettledScreenshot;
class UpdateWizardMainWidget;
class WizardStateReport;

class FirmwareUpdaterApp : public UIA::Application {
public:
    static constexpr std::uint32_t kShowAboutCommand = 30003;
    static constexpr std::uint32_t kKnowledgeBaseCommand = 40000;
    static constexpr std::uint32_t kWebSiteCommand = 40001;
    static constexpr std::int32_t kClientWidth = 627;
    static constexpr std::int32_t kClientHeight = 335;
    static constexpr std::uint16_t kIconResource = 1;
    static const char* const kQuitQuestion;
    static const char* const kKnowledgeBaseUrl;
    static const char* const kWebSiteUrl;

    // The record and the logic are borrowed for the application's life.
    FirmwareUpdaterApp(const FirmwareUpdaterConfig& config, IUpdateLogic& logic,
                       UpdaterOptions options);
    ~FirmwareUpdaterApp() override;

    bool initialize() override;
    // Waits for an update worker that still runs (it writes into the
    // wizard), takes the window down and empties the display list.
    void terminate(bool created) override;
    bool handleEvent(std::uint32_t type, void* data) override;

    // Takes the firmware file at path for the next update: read and checked
    // (FirmwareFile), it replaces the image the logic writes, and the wizard
    // looks at the controller again with it. A file that is refused, or that
    // comes while an update runs, changes nothing: the user is told why (on
    // the screen during an update, else in the wizard's notice panel) and the
    // previous image stays. During another device operation it waits for its
    // end.
    void takeFirmwareFile(const std::string& path);

    // 0, or 1 when the window could not be made or a screenshot not
    // written.
    int exitCode() const { return m_exitCode; }
    UpdateWizardMainWidget* wizard() const { return m_wizard.get(); }
    FirmwareUpdaterWindow* window() const { return m_window; }
    DeviceOperationRunner& runner() { return m_runner; }

private:
    void sayHandedOver() const;
    bool createWindow();
    bool updateRuns() const;
    void takeDroppedFiles(const std::vector<std::string>& paths);
    void tell(const std::string& text);
    void showNotice(const std::string& text);
    void afterOperation();
    bool onQuitQuery(std::uint8_t& allow, void* data);
    void askQuit();
    void finishUpdateThenQuit();
    void sayIfNothingWasWritten();
    void showBusyCursor();
    void postQuit();
    void startWatch();
    void watch();
    void stopWatch();
    void reportState();

    boost::function<void()> m_aboutAction;
    const FirmwareUpdaterConfig& m_config;
    IUpdateLogic& m_logic;
    UpdaterOptions m_options;
    DeviceOperationRunner m_runner;
    std::shared_ptr<UpdateWizardMainWidget> m_wizard;
    FirmwareUpdaterWindow* m_window = nullptr;
    // A quit that waits for the running device operation.
    bool m_quitAfterOperation = false;
    // The system asked the program to stop: no question, no new transfer.
    bool m_stopRequested = false;
    // The quit question was answered Yes: the next quit needs no question.
    bool m_quitConfirmed = false;
    // Yes was answered (or a stop requested) during an update: waiting for
    // the worker.
    bool m_finishing = false;
    // The worker has ended after that: the next quit goes through.
    bool m_finished = false;
    std::unique_ptr<SettledScreenshot> m_screenshot;
    std::unique_ptr<WizardStateReport> m_report;
    int m_screenshots = 0;
    // The window's whole scale (WindowScaleChoice).
    std::int32_t m_scale = 1;
    // A firmware file that came during a device operation.
    std::optional<std::string> m_waitingFile;
    // What was to be told before the window was there.
    std::vector<std::string> m_earlyNotices;
    std::uint64_t m_watchTimer = 0;
    bool m_watching = false;
    int m_exitCode = 0;
};

} // namespace Lumo
