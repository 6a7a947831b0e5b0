/*
 * Turns the wizard's states into text. Most messages pick a template, either the one for the
 * built-in image or the one naming a file (textFor), and fill it through fillNaming with the same
 * five values in a fixed order. Some then append more: the file's origin (withOrigin), the
 * outcome's problem, or a backup path. The product and application names are fixed at
 * construction. The file name and its origin come from useFirmwareFile and are read by every later
 * message, so that call must come first for the messages to name the file.
 */
#include "wizard/widgets/WizardMessages.h"

#include "gp/Utf.h"

#include <boost/format.hpp>
#include <cstdlib>
#include <utility>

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
const char* const kUpdateWithoutBackup =
    "The firmware your %1% runs now could not be saved, so it cannot be put back if the new one "
    "fails. Update your %1% all the same, without saving its firmware first?";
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
const char* const kWaitingForRebootMessage = "Update successful, waiting for reboot...";
const char* const kUsbUnavailable = "USB could not be searched: ";
// This text and the ones beside it are filled by their own methods, not by fill. Here %2% is the
// holder, the reason or the count, and %3% is a button caption.
const char* const kInUse =
    "Your %1% is in use by %2%, and nothing was sent to it. Please wait until it is free, then "
    "click %3%.";
const char* const kNoLock =
    "Your %1% could not be locked against other updaters (%2%), so nothing was sent to it. "
    "Please make sure that the lock folder can be used, then click %3%.";
const char* const kSeveralControllers =
    "%2% %1% controllers are connected. Please connect only the %1% you want to update and click "
    "RESCAN.";

// A path under the user's home folder as people write it (~/...).
std::string shortPath(const std::string& path) {
    // HOME counts only when it is an absolute path. Otherwise nothing is shortened.
    const char* home = std::getenv("HOME");
    std::string prefix = home && home[0] == '/' ? std::string(home) : std::string();
    // "/home/u/" is the same folder as "/home/u"; "/" is no home folder.
    while (!prefix.empty() && prefix.back() == '/')
        prefix.pop_back();
    if (!prefix.empty())
        prefix += '/';
    // The prefix keeps its trailing slash, so with HOME "/home/u" the path "/home/u/fw.bin"
    // becomes "~/fw.bin", while "/home/uv/fw.bin" is returned unchanged.
    if (!prefix.empty() && path.compare(0, prefix.size(), prefix) == 0)
        return "~/" + path.substr(prefix.size());
    return path;
}

// "the controller's ..." as a sentence of its own.
std::string sentence(std::string text) {
    // Only an ASCII lowercase first letter is raised. "the lock failed" becomes "The lock
    // failed.", and an empty text becomes ".".
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = char(text[0] - 'a' + 'A');
    return text + ".";
}

} // namespace

WizardMessages::WizardMessages(std::string productName, std::string applicationName)
    : m_productName(std::move(productName)), m_applicationName(std::move(applicationName)) {}

void WizardMessages::useFirmwareFile(const std::string& fileName, const std::string& origin) {
    m_firmwareFile = fileName;
    // The origin is kept only alongside a file, so clearing the file clears the origin too.
    m_firmwareOrigin = fileName.empty() ? std::string() : origin;
}

std::string WizardMessages::connect() const {
    return fill(textFor(kConnectMessage, kConnectFileMessage));
}

std::string WizardMessages::upToDate(const std::string& newestRevision) const {
    // The newest revision goes in as %5%, and the result as 0.
    return withOrigin(fill(textFor(kUpToDateMessage, kUpToDateFileMessage), 0, newestRevision));
}

std::string WizardMessages::updateAvailable() const {
    return withOrigin(fill(textFor(kUpdateAvailableMessage, kUpdateAvailableFileMessage)));
}

std::string WizardMessages::bootFailed() const {
    return fill(kBootFailedMessage);
}

std::string WizardMessages::updating(bool backingUp) const {
    return fill(backingUp ? kBackingUpMessage : kUpdatingMessage);
}

std::string WizardMessages::updated(const std::string& backupFile) const {
    const std::string text = fill(kUpdatedMessage);
    if (backupFile.empty())
        return text;
    // The backup path is shortened to ~/ form, and its control characters are escaped before it is
    // shown. For example, "/home/u/b.bin" ends the message as "... saved as ~/b.bin.".
    return text + " " + kBackupKeptNote + GP::Utf::escapeControls(shortPath(backupFile)) + ".";
}

std::string WizardMessages::failed(const IUpdateLogic::tOutcome& outcome) const {
    // Only backup and verify failures add the outcome's problem, on a second line and through
    // sentence. Every other result shows only its code as %2%.
    const std::int32_t result = outcome.result;
    if (result == IUpdateLogic::eBackupFailed)
        return fill(kBackupFailedMessage, result) + "\n" + sentence(outcome.problem);
    if (result == IUpdateLogic::eVerifyFailed)
        return fill(kVerifyFailedMessage, result) + "\n" + sentence(outcome.problem);
    return fill(kFailedMessage, result);
}

std::string WizardMessages::imageRefused(const IUpdateLogic::tImageCheck& check) const {
    // An unsigned file puts the checked file, escaped, in %4% in place of m_firmwareFile.
    if (check.refusal == IUpdateLogic::eUnsignedForRealController)
        return fillNaming(kUnsignedFileMessage, GP::Utf::escapeControls(check.file));
    if (check.refusal == IUpdateLogic::eImageFailedChecks)
        return fill(kImageFailedChecksMessage) + "\nThe image failed its checks: " + check.problem +
               ".";
    // Any other refusal gets the test-image text, in its file version when a file is set.
    return fill(textFor(kImageRefusedMessage, kImageRefusedFileMessage));
}

std::string WizardMessages::closing() const {
    return fill(kClosingMessage);
}

std::string WizardMessages::waitingForReboot() {
    return kWaitingForRebootMessage;
}

// The failure text is appended as given, after the connect message.
std::string WizardMessages::usbUnavailable(const std::string& failure) const {
    return connect() + "\n" + kUsbUnavailable + failure;
}

std::string WizardMessages::severalControllers(std::size_t count) const {
    // These three use boost::format's default error bits. The number of arguments must therefore
    // match each text's placeholders, or formatting throws.
    return (boost::format(kSeveralControllers) % m_productName % count).str();
}

std::string WizardMessages::inUse(const std::string& who, const std::string& button) const {
    return (boost::format(kInUse) % m_productName % who % button).str();
}

std::string WizardMessages::noLock(const std::string& why, const std::string& button) const {
    // Only the reason is escaped here.
    return (boost::format(kNoLock) % m_productName % GP::Utf::escapeControls(why) % button).str();
}

std::string WizardMessages::updateWithoutBackup() const {
    return fill(kUpdateWithoutBackup);
}

std::string WizardMessages::fill(const std::string& text, std::int32_t result,
                                 const std::string& newestRevision) const {
    // m_firmwareFile is passed as %4% as it was stored by useFirmwareFile.
    return fillNaming(text, m_firmwareFile, result, newestRevision);
}

// Every text takes all five values, whether it uses them or not.
std::string WizardMessages::fillNaming(const std::string& text, const std::string& file,
                                       std::int32_t result,
                                       const std::string& newestRevision) const {
    boost::format f(text);
    // Extra and missing arguments are allowed so that every text can take all five values. For
    // example, kBootFailedMessage uses only %1% and ignores the other four. Other format errors
    // still throw.
    f.exceptions(boost::io::all_error_bits ^
                 (boost::io::too_many_args_bit | boost::io::too_few_args_bit));
    // The argument order fixes the numbering: product, result, application, file, newest revision.
    return (f % m_productName % result % m_applicationName % file % newestRevision).str();
}

const char* WizardMessages::textFor(const char* builtIn, const char* withFile) const {
    return m_firmwareFile.empty() ? builtIn : withFile;
}

std::string WizardMessages::withOrigin(const std::string& text) const {
    // The origin is added after a space only when both the file and the origin are set.
    return m_firmwareFile.empty() || m_firmwareOrigin.empty() ? text
                                                              : text + " " + m_firmwareOrigin;
}

} // namespace Lumo
