#include "wizard/FirmwareUpdaterApp.h"

#include "firmware/FirmwareFile.h"
#include "gp/Utf.h"
#include "lwl/ManagerContainer.h"
#include "uia/application/SingleInstanceGuard.h"
#include "uia/application/UrlOpener.h"
#include "uia/loop/EventTypes.h"
#include "uia/window/WindowCreateParams.h"
#include "uia/window/WindowScale.h"
#include "update/IUpdateLogic.h"
#include "wizard/FirmwareFileDrop.h"
#include "wizard/FirmwareUpdaterWindow.h"
#include "wizard/SettledScreenshot.h"
#include "wizard/WindowScaleChoice.h"
#include "wizard/WizardStateReport.h"
#include "wizard/widgets/UpdateWizardMainWidget.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace Lumo {

namespace Events = UIA::Events;

const char* const FirmwareUpdaterApp::kQuitQuestion =
    "An update is currently in progress. Interrupting the update process may damage the "
    "device.\nDo you really want to quit?";
const char* const FirmwareUpdaterApp::kKnowledgeBaseUrl =
    "https://support.lumo-technology.example/knowledge-base/veltro-q4";
const char* const FirmwareUpdaterApp::kWebSiteUrl = "https://www.lumo-technology.example/";

namespace {

constexpr std::uint64_t kWatchMicroseconds = 40000;

} // namespace

FirmwareUpdaterApp::FirmwareUpdaterApp(const FirmwareUpdaterConfig& config, IUpdateLogic& logic,
                                       UpdaterOptions options)
    : m_config(config), m_logic(logic), m_options(std::move(options)), m_runner(this) {
    m_runner.setAfterOperation([this] { afterOperation(); });
    m_runner.setBusyChanged([this](bool) { showBusyCursor(); });
}

FirmwareUpdaterApp::~FirmwareUpdaterApp() {
    stopWatch();
}

bool FirmwareUpdaterApp::initialize() {
    setName(m_config.displayName);
    Application::initialize();
    // A second start hands its firmware file over, wherever it stood on its
    // command line, and nothing else. One that takes a picture runs on its
    // own: its picture is of its own window, and a later start must not
    // hand a file to a window that is about to close.
    if (m_options.screenshot.empty()) {
        UIA::SingleInstanceGuard::setArgument(m_options.firmwareFile);
        if (UIA::isOtherInstanceRunning(m_config.instanceKey, 0)) {
            sayHandedOver();
            return false;
        }
    }
    Lwl::ManagerContainer::instance()->setStylesheetName("FirmwareUpdaterStyles.txt");

    m_wizard = std::make_shared<UpdateWizardMainWidget>(m_config);
    m_aboutAction = [wizard = m_wizard] { wizard->showAbout(); };
    FirmwareFileDrop::attach(*m_wizard,
                             [this](std::vector<std::string> paths) { takeDroppedFiles(paths); });
    // The first scan runs here, before the window exists, with the file of
    // the command line.
    if (!m_options.firmwareFile.empty())
        takeFirmwareFile(m_options.firmwareFile);
    m_wizard->setLogic(m_logic, [this](const std::function<bool()>& operation) {
        return m_runner.run(operation);
    });
    if (!createWindow()) {
        m_exitCode = 1;
        return false;
    }
    startWatch();
    for (std::string& text : m_earlyNotices)
        postToMainThread([this, text = std::move(text)] { showNotice(text); });
    m_earlyNotices.clear();
    return true;
}

// For whoever started the program: it ends at once, and nothing else
// shows that its start went to the window already open.
void FirmwareUpdaterApp::sayHandedOver() const {
    const std::string& file = m_options.firmwareFile;
    const auto handOver = UIA::SingleInstanceGuard::handOverFor(file);
    if (handOver && handOver->code == UIA::SingleInstanceGuard::kOpenDocument)
        std::fprintf(stderr,
                     "vq4-updater: handed the firmware file %s to the updater that is already "
                     "running\n",
                     GP::Utf::escapeControls(handOver->text).c_str());
    else if (!file.empty())
        std::fprintf(stderr,
                     "vq4-updater: the updater that is already running was brought to the front; "
                     "%s was not handed to it: there is no such file\n",
                     GP::Utf::escapeControls(file).c_str());
    else
        std::fprintf(stderr, "vq4-updater: the updater that is already running was brought to "
                             "the front\n");
}

bool FirmwareUpdaterApp::createWindow() {
    // Input waits while a device operation runs, except for a question or
    // notice shown: its answers start no operation (a Yes quits through the
    // quit query, which waits for the operation), so it can be answered at
    // any time.
    auto* window = new FirmwareUpdaterWindow(
        [this] { return m_runner.busy() && !(m_wizard && m_wizard->questions().isVisible()); },
        [this] { m_window = nullptr; });
    m_window = window;
    window->setDeleteWithNativeWindow(true);
    window->setRootWidget(m_wizard, "FirmwareUpdaterMainWidget");
    using Params = UIA::WindowCreateParams;
    Params p;
    p.flags = Params::kSizeGiven | Params::kClientSize | Params::kTitleGiven;
    // Drops: a firmware file from a file manager (FirmwareFileDrop).
    p.options = Params::kFixedSize | Params::kDropTarget;
    p.left = 0;
    p.top = 0;
    p.right = kClientWidth;
    p.bottom = kClientHeight;
    p.title = m_config.windowTitle;
    // The size above, the pictures, the text and the clicks follow the scale;
    // at 1 the window has the size and pictures it was designed with.
    m_scale = WindowScaleChoice::choose(m_options.scale,
                                        std::getenv(WindowScaleChoice::kEnvironmentVariable),
                                        [] { return UIA::WindowScale::serverDpi(); });
    p.fixedScale = m_scale;
    if (!window->create(p)) {
        std::fprintf(stderr, "vq4-updater: the window could not be made: %s\n",
                     window->createError().c_str());
        delete window;
        return false;
    }
    window->setIcon(kIconResource);
    showBusyCursor();
    window->setVisible(true);
    return true;
}

void FirmwareUpdaterApp::terminate(bool created) {
    stopWatch();
    m_runner.waitForHelper();
    // The worker ends before the window goes: its final wait is cut short;
    // the transfer itself is not. What it did last reaches the wizard.
    if (m_logic.isUpdateRunning()) {
        m_logic.stopUpdate();
        while (m_logic.isUpdateRunning()) {
        }
    }
    m_logic.pollUpdate();
    reportState();   // the last screen, for whoever follows the program
    delete m_window; // gone already when its system window was destroyed in time
    Application::terminate(created);
}

bool FirmwareUpdaterApp::handleEvent(std::uint32_t type, void* data) {
    if (type == Events::kCommand && data) {
        switch (*static_cast<const std::uint32_t*>(data)) {
        case kShowAboutCommand:
            m_aboutAction();
            return true;
        case kKnowledgeBaseCommand:
            UIA::UrlOpener::open(kKnowledgeBaseUrl);
            return true;
        case kWebSiteCommand:
            UIA::UrlOpener::open(kWebSiteUrl);
            return true;
        default:
            return Application::handleEvent(type, data);
        }
    }
    if (type == Events::kQuitQuery && data)
        return onQuitQuery(*static_cast<std::uint8_t*>(data), data);
    if (type == Events::kStopRequest) {
        // Then taken as the quit command. The program is about to end: a
        // switch into DFU mode that runs meanwhile is not followed by a
        // transfer.
        m_stopRequested = true;
        if (m_wizard)
            m_wizard->refuseUpdates();
    }
    if (type == Events::kOpenDocument && data) {
        // Taken on a later turn: the second start waits for this answer.
        postToMainThread(
            [this, path = *static_cast<const std::string*>(data)] { takeFirmwareFile(path); });
        return true;
    }
    return Application::handleEvent(type, data);
}

void FirmwareUpdaterApp::afterOperation() {
    if (m_quitAfterOperation) {
        m_quitAfterOperation = false;
        postQuit();
        return;
    }
    if (m_waitingFile && !m_runner.busy()) {
        const std::string path = std::move(*m_waitingFile);
        m_waitingFile.reset();
        takeFirmwareFile(path);
    }
}

// The update runs from the switch into DFU mode until its verdict, and while
// the window says that it is being finished.
bool FirmwareUpdaterApp::updateRuns() const {
    return m_finishing || (m_wizard && (m_wizard->closing() ||
                                        m_wizard->state() == UpdateWizardMainWidget::eUpdating));
}

// The wait cursor over the window for as long as it holds input back.
void FirmwareUpdaterApp::showBusyCursor() {
    if (!m_window)
        return;
    if (m_runner.busy())
        m_window->setCursor(UIA::WindowBase::kWaitCursor);
    else
        m_window->resetCursor();
}

void FirmwareUpdaterApp::takeFirmwareFile(const std::string& path) {
    // Nothing else may use the logic while an operation runs on the helper
    // thread (the switch into DFU mode may be the start of an update).
    if (m_runner.busy()) {
        m_waitingFile = path;
        return;
    }
    const std::string name =
        GP::Utf::escapeControls(std::filesystem::path(path).filename().string());
    if (updateRuns()) {
        tell("The firmware file " + name + " was not taken: an update runs.");
        return;
    }
    // The wizard has no way to be told a release: a file must carry its own.
    auto file = std::make_shared<const FirmwareFile>(path, FirmwareFile::tGivenRelease::none());
    if (!file->accepted()) {
        const FirmwareImage& current = m_logic.image();
        const std::string release = IUpdateLogic::revisionText(current.releaseNumber());
        tell(file->refusal() + "\n\nThe firmware to be written stays " +
             (current.isFromFile()
                  ? release + " from the firmware file " +
                        GP::Utf::escapeControls(
                            std::filesystem::path(current.file()).filename().string())
                  : release + ", the one this updater carries") +
             ".");
        return;
    }
    if (!m_logic.setImage(file->image(), file)) {
        tell("The firmware file " + name + " was not taken: an update runs.");
        return;
    }
    m_wizard->useFirmwareFile(name, file->image().origin().sentence());
}

void FirmwareUpdaterApp::takeDroppedFiles(const std::vector<std::string>& paths) {
    if (paths.size() == 1) {
        takeFirmwareFile(paths.front());
        return;
    }
    if (paths.empty())
        tell("Only a firmware file on this computer can be dropped here.");
    else
        tell("Please drop one firmware file at a time: " + std::to_string(paths.size()) +
             " files were dropped, and none of them was taken.");
}

// Also on standard error, for whoever started the program from a terminal.
// During an update the screen says it under its message; at other times the
// notice panel shows it over the wizard until OK.
void FirmwareUpdaterApp::tell(const std::string& text) {
    std::fprintf(stderr, "vq4-updater: %s\n", text.c_str());
    if (updateRuns()) {
        m_wizard->addNote(text);
        return;
    }
    if (!m_window) {
        m_earlyNotices.push_back(text);
        return;
    }
    // Shown on a later turn of the loop, outside the drop or hand-over that
    // brought the file.
    postToMainThread([this, text] { showNotice(text); });
}

void FirmwareUpdaterApp::showNotice(const std::string& text) {
    if (m_wizard)
        m_wizard->questions().tell(text);
}

bool FirmwareUpdaterApp::onQuitQuery(std::uint8_t& allow, void* data) {
    if (m_finishing) {
        allow = 0; // the window already says that it quits when the transfer has ended
        return true;
    }
    if (m_runner.busy()) {
        // Asked again once the operation has ended; nothing else may use
        // the logic meanwhile.
        allow = 0;
        m_quitAfterOperation = true;
        return true;
    }
    if (m_finished || !m_logic.isUpdateRunning())
        return Application::handleEvent(Events::kQuitQuery, data);
    allow = 0;
    if (m_stopRequested || m_quitConfirmed) {
        // Yes was answered, or a stop request needs no answer: the update is
        // finished first. A question still shown (the stop request came
        // while it was) goes unanswered.
        m_wizard->questions().withdrawQuestion();
        finishUpdateThenQuit();
        return true;
    }
    // Asked once: a quit while the question is shown (the window's close
    // button again) changes nothing.
    if (!m_wizard->questions().asking())
        askQuit();
    return true;
}

// Only Yes quits; No and Escape mean "not now". The answer comes on a later
// turn of the loop than the quit it answers, so the quit comes again and
// goes through the checks of the quit query: a device operation that runs
// then is waited for, an update that still runs is finished first, and one
// that has ended meanwhile lets the program quit at once.
void FirmwareUpdaterApp::askQuit() {
    m_wizard->questions().ask(kQuitQuestion, [this](QuestionPanel::eAnswer answer) {
        if (answer != QuestionPanel::eYes)
            return;
        m_quitConfirmed = true;
        postQuit();
    });
}

// Yes (or a stop request): the worker's final wait is interrupted, the download (if it still
// runs) goes on to its end while the window turns the wheel and says so;
// then the quit comes again and goes through.
void FirmwareUpdaterApp::finishUpdateThenQuit() {
    m_logic.stopUpdate();
    m_finishing = true;
    m_wizard->showClosing();
    IUpdateLogic* logic = &m_logic;
    m_runner.start(
        [logic] {
            while (logic->isUpdateRunning()) {
            }
        },
        [this] {
            m_finishing = false;
            m_finished = true;
            sayIfNothingWasWritten();
            postQuit();
        });
}

// The stop came before the first block: the window goes, and whoever
// started the program learns where the controller was left.
void FirmwareUpdaterApp::sayIfNothingWasWritten() {
    m_logic.pollUpdate();
    if (m_wizard->updateResult() == IUpdateLogic::eStopped)
        std::fprintf(stderr, "vq4-updater: stopped before anything was written: the controller "
                             "waits in DFU mode with its firmware untouched; update it again to "
                             "finish.\n");
}

void FirmwareUpdaterApp::postQuit() {
    if (UIA::IMainWindow* window = mainWindow())
        window->postCommand(Events::kQuitCommand);
    else
        quit();
}

void FirmwareUpdaterApp::startWatch() {
    if (!m_options.screenshot.empty())
        m_screenshot =
            std::make_unique<SettledScreenshot>(m_options.screenshot, m_options.screenshotScreen);
    if (!m_options.stateFile.empty())
        m_report = std::make_unique<WizardStateReport>(m_options.stateFile);
    if (m_screenshot || m_report)
        watch();
}

// The screenshot and the state file follow the wizard on their own timer.
void FirmwareUpdaterApp::watch() {
    if (!m_window || !m_wizard)
        return;
    if (m_screenshot && !m_screenshot->done()) {
        auto outcome = m_screenshot->check(*m_window, *m_wizard, m_runner.busy());
        if (outcome == SettledScreenshot::eFailed) {
            std::fprintf(stderr, "vq4-updater: cannot write the screenshot %s\n",
                         m_screenshot->path().c_str());
            m_exitCode = 1;
        }
        if (outcome != SettledScreenshot::eWaiting) {
            ++m_screenshots;
            if (m_options.exitAfterScreenshot)
                quit(); // no question: the program was started to take a picture
        }
    }
    // Reported once laid out, so that the rectangles match the screen.
    if (!m_window->pane().isUpdateRequested())
        reportState();
    startTimer(m_watchTimer, kWatchMicroseconds, [this] { watch(); });
    m_watching = true;
}

void FirmwareUpdaterApp::reportState() {
    if (m_report && m_wizard)
        m_report->update(*m_wizard, {m_runner.busy(), m_runner.completed(),
                                     m_window ? m_window->raiseCount() : 0, m_screenshots,
                                     m_wizard->acknowledgedBytes(),
                                     std::uint32_t(m_logic.image().size()), m_scale});
}

void FirmwareUpdaterApp::stopWatch() {
    if (m_watching)
        stopTimer(m_watchTimer);
    m_watching = false;
}

} // namespace Lumo
