#include "wizard/widgets/UpdateWizardMainWidget.h"

#include "gp/TimeScale.h"
#include "lwl/Button.h"
#include "lwl/Label.h"
#include "lwl/MultilineLabel.h"
#include "uia/application/Application.h"
#include "uia/loop/EventTimerManager.h"
#include "update/UpdateVerdict.h"

#include <algorithm>
#include <cmath>

namespace Lumo {
namespace {

// Pane ticks between two looks for the rebooted controller.
constexpr std::int32_t kRebootCheckTicks = std::int32_t(
    UpdateVerdict::kRebootCheckInterval.count() / UIA::EventTimerManager::kDefaultPeriod);

// The checks are device waits: a simulation's time scale shortens them like
// every other wait (never below one tick).
std::int32_t scaledTicks(std::int32_t ticks) {
    const double scaled = std::lround(ticks * GP::TimeScale::factor());
    return std::int32_t(std::clamp(scaled, 1.0, double(ticks)));
}

} // namespace

void UpdateWizardMainWidget::setLogic(IUpdateLogic& logic, tRunner runner) {
    m_logic = &logic;
    m_runner = std::move(runner);
    enterWaitingForDevice();
    m_state = eWaitingForDevice;
    onActionClicked();
}

bool UpdateWizardMainWidget::run(const std::function<bool(IUpdateLogic&)>& operation) {
    IUpdateLogic& logic = *m_logic;
    if (!m_runner)
        return operation(logic);
    return m_runner([&logic, &operation] { return operation(logic); });
}

bool UpdateWizardMainWidget::imageRefused() const {
    return m_logic->imageCheck().refusal != IUpdateLogic::eImageWritable;
}

// As at the start, with the screen put back as it was before the first scan
// found a controller: a scan that finds none now shows no controller.
void UpdateWizardMainWidget::useFirmwareFile(const std::string& fileName,
                                             const std::string& origin) {
    if (m_state == eUpdating || m_closing)
        return; // the update writes the image it started with
    m_messages.useFirmwareFile(fileName, origin);
    if (!m_logic)
        return;
    m_deviceImageVeil->setVisible(true);
    m_installedValue->setAttribute("state", "neutral");
    m_quitButton->setText("QUIT");
    enterWaitingForDevice();
    m_state = eWaitingForDevice;
    onActionClicked();
}

// Another updater, or another program, has the controller, or it could
// not be locked against them: nothing was sent, and the screen stays so
// that the user can try again.
bool UpdateWizardMainWidget::showInUse() {
    if (const std::string who = m_logic->inUseBy(); !who.empty()) {
        showMessage(eError, m_messages.inUse(who, m_actionButton->text()));
        return true;
    }
    if (const std::string why = m_logic->lockProblem(); !why.empty()) {
        showMessage(eError, m_messages.noLock(why, m_actionButton->text()));
        return true;
    }
    return false;
}

void UpdateWizardMainWidget::onActionClicked() {
    if (m_closing)
        return;
    switch (m_state) {
    case eWaitingForDevice: {
        if (!run(&IUpdateLogic::scanForDevice)) {
            showScanFailure();
            return;
        }
        bool updateAvailable = false;
        showDeviceInfo(updateAvailable);
        if (updateAvailable && imageRefused()) {
            enterImageRefused();
            m_state = eFailed;
        } else if (updateAvailable) {
            enterUpdateAvailable();
            m_state = eUpdateAvailable;
        } else {
            enterUpToDate();
            m_state = eUpToDate;
        }
        return;
    }
    case eUpdateAvailable:
        if (run(&IUpdateLogic::enterDfuMode)) {
            enterUpdating();
            m_state = eUpdating;
            startTheUpdate();
        } else if (!showInUse()) {
            enterBootFailed();
            m_state = eBootFailed;
        }
        return;
    case eBootFailed: {
        bool ready = run(&IUpdateLogic::findDfuDevice);
        if (!ready && !showInUse() && run(&IUpdateLogic::scanForDevice))
            ready = run(&IUpdateLogic::enterDfuMode);
        if (ready) {
            enterUpdating();
            m_state = eUpdating;
            startTheUpdate();
        } else {
            showInUse();
        }
        return;
    }
    default:
        return; // the action button is hidden on the other screens
    }
}

// A failed scan leaves the screen as it is, unless USB itself could not be
// searched (then the reason stands under the request to connect) or it found
// several controllers (then it asks for only one).
void UpdateWizardMainWidget::showScanFailure() {
    if (const std::size_t several = m_logic->severalControllers().size()) {
        m_infoLabel->setText(m_messages.severalControllers(several));
        return;
    }
    const std::string& failure = m_logic->scanFailure();
    m_infoLabel->setText(failure.empty() ? m_messages.connect()
                                         : m_messages.usbUnavailable(failure));
}

void UpdateWizardMainWidget::startTheUpdate() {
    m_outcome = IUpdateLogic::tOutcome();
    m_backingUp = false;
    m_acknowledged = 0;
    m_rebootPolls = 0;
    // Only this controller, by its serial number, confirms the update.
    m_updatedSerial = m_logic->deviceInfo().identity.serialNumber;
    if (!m_refusesUpdates && m_logic->startUpdate(*this)) {
        setTimer(1);
        return;
    }
    m_outcome.result = IUpdateLogic::eNotStarted;
    enterFailed();
    m_state = eFailed;
}

void UpdateWizardMainWidget::onPhase(IUpdateLogic::ePhase phase) {
    m_backingUp = phase == IUpdateLogic::ePhaseBackingUp;
    if (m_state == eUpdating && !m_closing)
        showUpdatingPhase();
}

void UpdateWizardMainWidget::onProgress(std::uint32_t acknowledged, std::uint32_t total) {
    m_acknowledged = acknowledged;
    m_imageBytes = total;
}

void UpdateWizardMainWidget::onFinished(const IUpdateLogic::tOutcome& outcome) {
    m_outcome = outcome;
}

// While the update runs, what it did since the last tick comes in
// (IUpdateObserver); its outcome moves the screen on, except while the
// window says that the update is being finished.
void UpdateWizardMainWidget::onTimer() {
    if (m_closing) {
        m_logic->pollUpdate();
        m_wheel->onTimer();
        setTimer(1);
        return;
    }
    if (m_state != eUpdating)
        return;
    m_logic->pollUpdate();
    const std::int32_t result = updateResult();
    if (result == IUpdateLogic::eRunning) {
        m_wheel->onTimer();
        setTimer(1);
    } else if (result < 0) {
        enterFailed();
        m_state = eFailed;
        if (result == IUpdateLogic::eBackupFailed)
            offerUpdateWithoutBackup();
    } else {
        runSoon([](UpdateWizardMainWidget& wizard) { wizard.checkRebootedController(); }, eCheck);
    }
}

// Nothing was written because the installed firmware could not be saved:
// the user may update all the same. The controller is back in its firmware
// after the failed saving, so the update starts as UPDATE starts one.
void UpdateWizardMainWidget::offerUpdateWithoutBackup() {
    m_question->ask(m_messages.updateWithoutBackup(), [this](QuestionPanel::eAnswer answer) {
        if (answer != QuestionPanel::eYes)
            return;
        runSoon([](UpdateWizardMainWidget& wizard) { wizard.updateWithoutBackup(); }, eClick);
    });
}

void UpdateWizardMainWidget::updateWithoutBackup() {
    if (m_state != eFailed || m_closing)
        return;
    m_logic->updateWithoutBackup();
    enterWaitingForDevice();
    m_state = eWaitingForDevice;
    onActionClicked();
    if (m_state == eUpdateAvailable)
        onActionClicked();
}

// The worker reported success: the controller reboots into its new firmware
// and is looked for once a second until the verdict settles.
void UpdateWizardMainWidget::checkRebootedController() {
    if (m_state != eUpdating || m_closing)
        return;
    UpdateVerdict::tSighting seen;
    run([&seen](IUpdateLogic& logic) {
        seen = UpdateVerdict::look(logic);
        return seen.found;
    });
    const UpdateVerdict::eOutcome outcome = UpdateVerdict::classify(seen, m_updatedSerial);
    if (UpdateVerdict::isSettled(outcome)) {
        bool updateAvailable = false;
        showDeviceInfo(updateAvailable);
        if (outcome == UpdateVerdict::eRunsNewest) {
            enterUpdated();
            m_state = eUpdated;
        } else {
            enterFailed();
            m_state = eFailed;
        }
        return;
    }
    if (m_rebootPolls >= UpdateVerdict::kRebootChecks) {
        enterFailed();
        m_state = eFailed;
        return;
    }
    if (m_rebootPolls == 0)
        showMessage(eInfo, WizardMessages::waitingForReboot());
    ++m_rebootPolls;
    m_wheel->onTimer();
    setTimer(scaledTicks(kRebootCheckTicks));
}

void UpdateWizardMainWidget::onQuitClicked() {
    if (m_state == eUpdating || m_closing)
        return;
    if (UIA::Application* app = UIA::Application::current())
        app->quit();
}

void UpdateWizardMainWidget::showAbout() {
    m_about->showOver(*this);
}

void UpdateWizardMainWidget::hideAbout() {
    m_about->hide();
}

// The message stands in the middle of the information panel, whatever
// number of lines it takes.
void UpdateWizardMainWidget::onLayout() {
    Bar::onLayout();
    const std::int32_t h = m_infoLabel->height();
    if (h != 0)
        m_infoLabel->setPosition(0,
                                 ((m_infoPanel->height() - h) >> 1) - m_infoLabel->margins().top);
}

// Runs the step on a later turn of the application's loop, outside the
// toolkit's event and timer dispatch (at once without an application). One
// step waits at a time; clicks while one waits are dropped.
void UpdateWizardMainWidget::runSoon(std::function<void(UpdateWizardMainWidget&)> step,
                                     eStepKind kind) {
    UIA::Application* app = UIA::Application::current();
    std::weak_ptr<Widget> self = weak_from_this();
    if (!app || self.expired()) {
        step(*this);
        return;
    }
    const bool click = kind == eClick;
    if (click && m_stepPending)
        return;
    if (click)
        m_stepPending = true;
    app->postToMainThread([self, click, step = std::move(step)] {
        if (auto widget = self.lock()) {
            auto& wizard = static_cast<UpdateWizardMainWidget&>(*widget);
            if (click)
                wizard.m_stepPending = false;
            step(wizard);
        }
    });
}

} // namespace Lumo
