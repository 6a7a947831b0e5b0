// The wizard's screens: what each one shows and enables, one table, and
// entering each with its message.
#include "wizard/widgets/UpdateWizardMainWidget.h"

#include "gp/Utf.h"
#include "lwl/Button.h"
#include "lwl/Label.h"
#include "lwl/MultilineLabel.h"

#include <iterator>

namespace Lumo {
namespace {

// What a screen does with the busy wheel: stops it, starts it, or starts
// it unless it turns already.
enum eWheel { eStop, eStart, eSpin };
// Which button a screen highlights: the action button, the quit button,
// neither, or the one highlighted before.
enum eHighlight { eAction, eQuit, eNeither, eKeep };

} // namespace

// What a screen shows and enables besides its message, in the order
// showScreen sets it.
struct UpdateWizardMainWidget::tScreenLook {
    eMessageKind kind;          // the information panel's look
    const char* action;         // the action button's caption; nullptr: hidden
    bool quitShown;             // the quit button
    const char* quitCaption;    // nullptr: as it was
    const char* installedState; // the installed value's "state"; nullptr: as it was
    bool unveils;               // the veil leaves the controller's picture
    bool iconShown;             // the information icon
    eWheel wheel;
    eHighlight highlight;

    // One row for each eLook, in its order.
    static const tScreenLook kScreens[];
};

// clang-format off
constexpr UpdateWizardMainWidget::tScreenLook UpdateWizardMainWidget::tScreenLook::kScreens[] = {
//   kind    action    quit   caption   installed  unveil icon   wheel   highlight
    {eInfo,  "RESCAN", true,  nullptr,  nullptr,   false, true,  eStop,  eAction},  // WaitingForDevice
    {eOk,    nullptr,  true,  nullptr,  "success", true,  true,  eStop,  eQuit},    // UpToDate
    {eInfo,  "UPDATE", true,  nullptr,  "fail",    true,  true,  eStop,  eAction},  // UpdateAvailable
    {eError, "RETRY",  true,  nullptr,  "neutral", false, true,  eStop,  eAction},  // BootFailed
    {eInfo,  nullptr,  false, nullptr,  "neutral", false, false, eStart, eKeep},    // Updating
    {eOk,    nullptr,  true,  "FINISH", "success", false, true,  eStop,  eQuit},    // Updated
    {eError, nullptr,  true,  nullptr,  nullptr,   false, true,  eStop,  eQuit},    // Failed
    {eError, nullptr,  true,  nullptr,  "fail",    true,  true,  eStop,  eQuit},    // ImageRefused
    {eInfo,  nullptr,  false, nullptr,  nullptr,   false, false, eSpin,  eNeither}, // Closing
};
// clang-format on

void UpdateWizardMainWidget::showScreen(eLook screen, const std::string& message) {
    static_assert(std::size(tScreenLook::kScreens) == eLookCount, "a row for each look");
    const tScreenLook& look = tScreenLook::kScreens[screen];
    showMessage(look.kind, message);
    // A hidden action button has no caption of its own.
    m_actionButton->setText(look.action ? look.action : "<disabled>");
    m_actionButton->setVisible(look.action != nullptr);
    m_quitButton->setVisible(look.quitShown);
    if (look.quitCaption)
        m_quitButton->setText(look.quitCaption);
    if (look.installedState)
        m_installedValue->setAttribute("state", look.installedState);
    if (look.unveils)
        m_deviceImageVeil->setVisible(false);
    m_infoIcon->setVisible(look.iconShown);
    if (look.wheel == eStop)
        m_wheel->stop();
    else if (look.wheel == eStart || !m_wheel->running())
        m_wheel->start();
    if (look.highlight != eKeep)
        highlightButton(look.highlight == eAction ? m_actionButton.get()
                        : look.highlight == eQuit ? m_quitButton.get()
                                                  : nullptr);
}

// An information shows the error icon too, on its own background.
void UpdateWizardMainWidget::showMessage(eMessageKind kind, const std::string& text) {
    static constexpr const char* kBackgrounds[] = {"info", "ok", "error"};
    m_infoPanel->setAttribute("background", kBackgrounds[kind]);
    m_infoIcon->setAttribute("icon", kind == eOk ? "ok" : "error");
    m_infoLabel->setText(text);
}

void UpdateWizardMainWidget::addNote(const std::string& note) {
    // A note already there is replaced, not added to.
    if (m_note.empty() || m_infoLabel->text() != m_noteBase + "\n" + m_note)
        m_noteBase = m_infoLabel->text();
    m_note = note;
    m_infoLabel->setText(m_noteBase + "\n" + m_note);
}

void UpdateWizardMainWidget::highlightButton(const Lwl::Widget* button) {
    m_actionButton->setAttribute("hasFocus", button == m_actionButton.get() ? "true" : "false");
    m_quitButton->setAttribute("hasFocus", button == m_quitButton.get() ? "true" : "false");
}

void UpdateWizardMainWidget::refreshLabels() {
    m_installedValue->setText("-");
    m_serialValue->setText("-");
    m_newestValue->setText(m_logic->deviceInfo().newestRevision);
}

// The identity of the controller found, in the three value boxes.
void UpdateWizardMainWidget::showDeviceInfo(bool& updateAvailable) {
    const IUpdateLogic::tDeviceInfo info = m_logic->deviceInfo();
    updateAvailable = info.updateAvailable;
    // Drawn with its control characters escaped, as the terminal shows it.
    m_serialValue->setText(GP::Utf::escapeControls(info.identity.serialNumber));
    m_installedValue->setText(info.installedRevision);
    m_newestValue->setText(info.newestRevision);
}

void UpdateWizardMainWidget::enterWaitingForDevice() {
    refreshLabels();
    showScreen(eLookWaitingForDevice, m_messages.connect());
}

void UpdateWizardMainWidget::enterUpToDate() {
    showScreen(eLookUpToDate, m_messages.upToDate(m_newestValue->text()));
}

void UpdateWizardMainWidget::enterUpdateAvailable() {
    showScreen(eLookUpdateAvailable, m_messages.updateAvailable());
}

void UpdateWizardMainWidget::enterBootFailed() {
    showScreen(eLookBootFailed, m_messages.bootFailed());
}

void UpdateWizardMainWidget::enterUpdating() {
    showScreen(eLookUpdating, m_messages.updating(false));
    m_showsBackup = false;
}

// While the update saves the installed firmware the Updating screen says
// so; then it says what it says during the download. The message changes
// only with the phase, so a note under it stays.
void UpdateWizardMainWidget::showUpdatingPhase() {
    const bool backingUp = m_backingUp;
    if (backingUp == m_showsBackup)
        return;
    m_showsBackup = backingUp;
    showMessage(eInfo, m_messages.updating(backingUp));
}

// The verdict: the wizard is at rest, and another updater (vq4-update, say)
// may have the controller now, without the window being closed.
void UpdateWizardMainWidget::enterUpdated() {
    showScreen(eLookUpdated, m_messages.updated(m_outcome.backupFile));
    m_logic->releaseController();
}

void UpdateWizardMainWidget::enterFailed() {
    showScreen(eLookFailed, m_messages.failed(m_outcome));
    m_logic->releaseController();
}

// A controller was found, but the program has an image that it never
// writes to it (a test image or a file the maker did not sign for a real
// controller, or an image that failed its checks): the failure screen says
// so instead of offering an update that cannot happen.
void UpdateWizardMainWidget::enterImageRefused() {
    showScreen(eLookImageRefused, m_messages.imageRefused(m_logic->imageCheck()));
}

void UpdateWizardMainWidget::showClosing() {
    m_closing = true;
    showScreen(eLookClosing, m_messages.closing());
    setTimer(1);
}

const char* UpdateWizardMainWidget::screenName(std::int32_t state) {
    if (state < 0 || std::size_t(state) >= std::size(kScreenNames))
        return "?";
    return kScreenNames[state];
}

std::string UpdateWizardMainWidget::message() const {
    return m_infoLabel->text();
}

} // namespace Lumo
