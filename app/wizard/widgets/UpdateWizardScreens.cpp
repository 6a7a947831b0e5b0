// The wizard's screens: what entering each one sets.
#include "wizard/widgets/UpdateWizardMainWidget.h"

#include "gp/Utf.h"
#include "lwl/Button.h"
#include "lwl/Label.h"
#include "lwl/MultilineLabel.h"

#include <iterator>

namespace Lumo {
void UpdateWizardMainWidget::addNote(const std::string& note) {
    // A note already there is replaced, not added to.
    if (m_note.empty() || m_infoLabel->text() != m_noteBase + "\n" + m_note)
        m_noteBase = m_infoLabel->text();
    m_note = note;
    m_infoLabel->setText(m_noteBase + "\n" + m_note);
}

void UpdateWizardMainWidget::showInfo(const std::string& text) {
    m_infoPanel->setAttribute("background", "info");
    m_infoIcon->setAttribute("icon", "error");
    m_infoLabel->setText(text);
}

void UpdateWizardMainWidget::showOk(const std::string& text) {
    m_infoPanel->setAttribute("background", "ok");
    m_infoIcon->setAttribute("icon", "ok");
    m_infoLabel->setText(text);
}

void UpdateWizardMainWidget::showError(const std::string& text) {
    m_infoPanel->setAttribute("background", "error");
    m_infoIcon->setAttribute("icon", "error");
    m_infoLabel->setText(text);
}

void UpdateWizardMainWidget::highlightButton(const Lwl::Widget* button) {
    m_actionButton->setAttribute("hasFocus", button == m_actionButton.get() ? "true" : "false");
    m_quitButton->setAttribute("hasFocus", button == m_quitButton.get() ? "true" : "false");
}

void UpdateWizardMainWidget::hideActionButton() {
    m_actionButton->setText("<disabled>");
    m_actionButton->setVisible(false);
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

void UpdateWizardMainWidget::stopWheel() {
    m_wheel->stop();
}

void UpdateWizardMainWidget::enterWaitingForDevice() {
    refreshLabels();
    showInfo(m_messages.connect());
    m_actionButton->setText("RESCAN");
    m_actionButton->setVisible(true);
    m_quitButton->setVisible(true);
    m_infoIcon->setVisible(true);
    stopWheel();
    highlightButton(m_actionButton.get());
}

void UpdateWizardMainWidget::enterUpToDate() {
    showOk(m_messages.upToDate(m_newestValue->text()));
    hideActionButton();
    m_quitButton->setVisible(true);
    m_installedValue->setAttribute("state", "success");
    m_deviceImageVeil->setVisible(false);
    m_infoIcon->setVisible(true);
    stopWheel();
    highlightButton(m_quitButton.get());
}

void UpdateWizardMainWidget::enterUpdateAvailable() {
    showInfo(m_messages.updateAvailable());
    m_actionButton->setText("UPDATE");
    m_actionButton->setVisible(true);
    m_quitButton->setVisible(true);
    m_installedValue->setAttribute("state", "fail");
    m_deviceImageVeil->setVisible(false);
    m_infoIcon->setVisible(true);
    stopWheel();
    highlightButton(m_actionButton.get());
}

void UpdateWizardMainWidget::enterBootFailed() {
    showError(m_messages.bootFailed());
    m_actionButton->setText("RETRY");
    m_actionButton->setVisible(true);
    m_quitButton->setVisible(true);
    m_installedValue->setAttribute("state", "neutral");
    m_infoIcon->setVisible(true);
    stopWheel();
    highlightButton(m_actionButton.get());
}

void UpdateWizardMainWidget::enterUpdating() {
    showInfo(m_messages.updating(false));
    m_showsBackup = false;
    hideActionButton();
    m_quitButton->setVisible(false);
    m_installedValue->setAttribute("state", "neutral");
    m_infoIcon->setVisible(false);
    m_wheel->start();
}

// While the update saves the installed firmware the Updating screen says
// so; then it says what it says during the download. The message changes
// only with the phase, so a note under it stays.
void UpdateWizardMainWidget::showUpdatingPhase() {
    const bool backingUp = m_backingUp;
    if (backingUp == m_showsBackup)
        return;
    m_showsBackup = backingUp;
    showInfo(m_messages.updating(backingUp));
}

void UpdateWizardMainWidget::enterUpdated() {
    showOk(m_messages.updated(m_outcome.backupFile));
    hideActionButton();
    m_quitButton->setVisible(true);
    m_quitButton->setText("FINISH");
    m_installedValue->setAttribute("state", "success");
    m_infoIcon->setVisible(true);
    stopWheel();
    highlightButton(m_quitButton.get());
}

void UpdateWizardMainWidget::enterFailed() {
    showError(m_messages.failed(m_outcome));
    hideActionButton();
    m_quitButton->setVisible(true);
    m_infoIcon->setVisible(true);
    stopWheel();
    highlightButton(m_quitButton.get());
}

// A controller was found, but the program has an image that it never
// writes to it (a test image or a file the maker did not sign for a real
// controller, or an image that failed its checks): the failure screen says
// so instead of offering an update that cannot happen.
void UpdateWizardMainWidget::enterImageRefused() {
    showError(m_messages.imageRefused(m_logic->imageCheck()));
    hideActionButton();
    m_quitButton->setVisible(true);
    m_installedValue->setAttribute("state", "fail");
    m_deviceImageVeil->setVisible(false);
    m_infoIcon->setVisible(true);
    stopWheel();
    highlightButton(m_quitButton.get());
}

void UpdateWizardMainWidget::showClosing() {
    m_closing = true;
    showInfo(m_messages.closing());
    hideActionButton();
    m_quitButton->setVisible(false);
    m_infoIcon->setVisible(false);
    if (!m_wheel->running())
        m_wheel->start();
    highlightButton(nullptr);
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
