// The wizard's screens: what entering each one sets, and the messages.
#include "wizard/widgets/UpdateWizardMainWidget.h"

#include "gp/Utf.h"
#include "lwl/Button.h"
#include "lwl/Label.h"
#include "lwl/MultilineLabel.h"

#include <boost/format.hpp>
#include <cstdlib>
#include <iterator>

namespace Lumo {
namespace {

const char* const kConnectMessage = "Please connect your %1% and click RESCAN.";
const char* const kConnectFileMessage =
    "Please connect your %1% and click RESCAN to update it with %4%.";
const char* const kUpToDateMessage = "Currently there is no newer firmware for your %1%.";
const char* const kUpToDateFileMessage =
    "Currently there is no newer firmware for your %1%: the firmware file %4% holds release %5%.";
const char* const kUpdateAvailableMessage =
    "A firmware update is available for your %1%. To update the firmware now, click UPDATE. To "
    "update the firmware later, click QUIT.";
const char* const kUpdateAvailableFileMessage =
    "A firmware update is available for your %1%. To update the firmware with %4% now, click "
    "UPDATE. To update the firmware later, click QUIT.";
const char* const kBootFailedMessage =
    "Your %1% failed to boot into firmware update mode and could not be properly updated. To boot "
    "your %1% into firmware update mode, please power-cycle it and click RETRY.";
const char* const kUpdatingMessage =
    "Please stand by while your %1% is being updated and do not disconnect it from USB.";
const char* const kBackingUpMessage =
    "Please stand by while the firmware your %1% runs now is saved before the update, and do not "
    "disconnect it from USB.";
const char* const kUpdatedMessage = "The firmware of your %1% was successfully updated.";
const char* const kBackupKeptNote = "The firmware it ran before is saved as ";
const char* const kBackupFailedMessage =
    "The firmware your %1% runs could not be saved before the update (error %2%), so nothing was "
    "written to it. Please disconnect the %1%, reconnect it and try the update again.";
const char* const kVerifyFailedMessage =
    "The firmware written to your %1% did not read back as it was written (error %2%), so the "
    "update cannot be trusted. Please quit the %3%, restart it and perform the update again.";
const char* const kFailedMessage =
    "An error occurred while updating your %1% (error %2%). Please disconnect the %1%, unpower it "
    "and quit the %3%. Then reconnect the %1%, restart %3% and try performing the update again. "
    "Alternatively contact the Lumo Technical Support.";
const char* const kImageRefusedMessage =
    "This %3% carries only a test image, which is never written to a real %1%. Your %1% was not "
    "changed. Please use a %3% that carries the %1% firmware.";
const char* const kImageRefusedFileMessage =
    "The firmware file %4% holds only a test image, which is never written to a real %1%. Your "
    "%1% was not changed. Please use a firmware file of the %1% firmware.";
const char* const kImageFailedChecksMessage =
    "The firmware image this %3% carries is damaged, so it is not written to your %1%. Your %1% "
    "was not changed. Please install the %3% again.";
const char* const kUnsignedFileMessage =
    "The firmware file %4% is not signed by the maker of your %1%, so it is not written to it. "
    "Your %1% was not changed. Please use a firmware file from the maker, with its signature "
    "(the .minisig file) beside it.";
const char* const kClosingMessage =
    "The update of your %1% is being finished before the %3% quits. Please do not disconnect it "
    "from USB.";

// A path under the user's home folder as people write it (~/...).
std::string shortPath(const std::string& path) {
    const char* home = std::getenv("HOME");
    const std::string prefix = home && home[0] == '/' ? std::string(home) + "/" : std::string();
    if (!prefix.empty() && path.compare(0, prefix.size(), prefix) == 0)
        return "~/" + path.substr(prefix.size());
    return path;
}

// "the controller's ..." as a sentence of its own.
std::string sentence(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = char(text[0] - 'a' + 'A');
    return text + ".";
}

} // namespace

// Messages take productName as %1%, updateResult as %2%, applicationName
// as %3%, the firmware file's name as %4% and the newest revision (its value
// box) as %5%; a message need not use them all.
std::string UpdateWizardMainWidget::format(const std::string& text) const {
    return formatNaming(text, m_firmwareFile);
}

// With another file as %4% (already fit to be shown).
std::string UpdateWizardMainWidget::formatNaming(const std::string& text,
                                                 const std::string& file) const {
    boost::format f(text);
    f.exceptions(boost::io::all_error_bits ^
                 (boost::io::too_many_args_bit | boost::io::too_few_args_bit));
    return (f % m_productName % updateResult() % m_applicationName % file % m_newestValue->text())
        .str();
}

std::string UpdateWizardMainWidget::format(const char* builtIn, const char* withFile) const {
    return format(m_firmwareFile.empty() ? builtIn : withFile);
}

std::string UpdateWizardMainWidget::formatWithOrigin(const char* builtIn,
                                                     const char* withFile) const {
    const std::string text = format(builtIn, withFile);
    return m_firmwareFile.empty() || m_firmwareOrigin.empty() ? text
                                                              : text + " " + m_firmwareOrigin;
}

std::string UpdateWizardMainWidget::connectMessage() const {
    return format(kConnectMessage, kConnectFileMessage);
}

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
    showInfo(connectMessage());
    m_actionButton->setText("RESCAN");
    m_actionButton->setVisible(true);
    m_quitButton->setVisible(true);
    m_infoIcon->setVisible(true);
    stopWheel();
    highlightButton(m_actionButton.get());
}

void UpdateWizardMainWidget::enterUpToDate() {
    showOk(formatWithOrigin(kUpToDateMessage, kUpToDateFileMessage));
    hideActionButton();
    m_quitButton->setVisible(true);
    m_installedValue->setAttribute("state", "success");
    m_deviceImageVeil->setVisible(false);
    m_infoIcon->setVisible(true);
    stopWheel();
    highlightButton(m_quitButton.get());
}

void UpdateWizardMainWidget::enterUpdateAvailable() {
    showInfo(formatWithOrigin(kUpdateAvailableMessage, kUpdateAvailableFileMessage));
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
    showError(format(kBootFailedMessage));
    m_actionButton->setText("RETRY");
    m_actionButton->setVisible(true);
    m_quitButton->setVisible(true);
    m_installedValue->setAttribute("state", "neutral");
    m_infoIcon->setVisible(true);
    stopWheel();
    highlightButton(m_actionButton.get());
}

void UpdateWizardMainWidget::enterUpdating() {
    showInfo(format(kUpdatingMessage));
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
    showInfo(format(backingUp ? kBackingUpMessage : kUpdatingMessage));
}

void UpdateWizardMainWidget::enterUpdated() {
    const std::string& backup = m_outcome.backupFile;
    std::string text = format(kUpdatedMessage);
    if (!backup.empty())
        text +=
            " " + std::string(kBackupKeptNote) + GP::Utf::escapeControls(shortPath(backup)) + ".";
    showOk(text);
    hideActionButton();
    m_quitButton->setVisible(true);
    m_quitButton->setText("FINISH");
    m_installedValue->setAttribute("state", "success");
    m_infoIcon->setVisible(true);
    stopWheel();
    highlightButton(m_quitButton.get());
}

void UpdateWizardMainWidget::enterFailed() {
    const IUpdateLogic::eResult result = m_outcome.result;
    const std::string& problem = m_outcome.problem;
    if (result == IUpdateLogic::eBackupFailed)
        showError(format(kBackupFailedMessage) + "\n" + sentence(problem));
    else if (result == IUpdateLogic::eVerifyFailed)
        showError(format(kVerifyFailedMessage) + "\n" + sentence(problem));
    else
        showError(format(kFailedMessage));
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
    const IUpdateLogic::tImageCheck check = m_logic->imageCheck();
    if (check.refusal == IUpdateLogic::eUnsignedForRealController)
        showError(formatNaming(kUnsignedFileMessage, GP::Utf::escapeControls(check.file)));
    else if (check.refusal == IUpdateLogic::eImageFailedChecks)
        showError(format(kImageFailedChecksMessage) +
                  "\nThe image failed its checks: " + check.problem + ".");
    else
        showError(format(kImageRefusedMessage, kImageRefusedFileMessage));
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
    showInfo(format(kClosingMessage));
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
