#pragma once
// What the wizard says: the message of each screen and of the moments
// between them. Most are made from texts whose placeholders take the
// product's name (%1%), the last update's result (%2%), the program's name
// (%3%), the firmware file's name (%4%) and the newest revision (%5%); a
// text need not use them all. While the operations write a firmware file,
// the messages that have a version for it name the file, and the offer of
// the file and the screen that says it is not newer end with where it
// comes from.
#include "update/IUpdateLogic.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Lumo {

class WizardMessages {
public:
    WizardMessages(std::string productName, std::string applicationName);

    // The firmware file the operations write, as shown (empty: the image
    // the program carries), and where it comes from in one sentence (empty:
    // nothing to say; kept only with a file).
    void useFirmwareFile(const std::string& fileName, const std::string& origin);
    const std::string& firmwareFile() const { return m_firmwareFile; }

    // --- The screens' messages ----------------------------------------------
    std::string connect() const;
    // The controller runs the newest firmware; newestRevision is the
    // release of the image the operations write.
    std::string upToDate(const std::string& newestRevision) const;
    std::string updateAvailable() const;
    std::string bootFailed() const;
    // The running update, while it saves the installed firmware (backingUp)
    // and while it writes the new.
    std::string updating(bool backingUp) const;
    // backupFile: where the firmware the controller ran before is saved;
    // empty when it was not.
    std::string updated(const std::string& backupFile) const;
    std::string failed(const IUpdateLogic::tOutcome& outcome) const;
    std::string imageRefused(const IUpdateLogic::tImageCheck& check) const;
    std::string closing() const;

    // --- Between the screens ------------------------------------------------
    static std::string waitingForReboot();
    // The request to connect, with why USB could not be searched under it.
    std::string usbUnavailable(const std::string& failure) const;
    std::string severalControllers(std::size_t count) const;
    // Another program (who) has the controller; button is the caption of
    // the button to click once it is free.
    std::string inUse(const std::string& who, const std::string& button) const;
    // The controller could not be locked against other updaters (why), and
    // no other one holds it.
    std::string noLock(const std::string& why, const std::string& button) const;
    // The question after the firmware the controller runs could not be
    // saved before an update: update all the same, without saving it?
    std::string updateWithoutBackup() const;

private:
    // text with its placeholders filled, the firmware file as %4%.
    std::string fill(const std::string& text, std::int32_t result = 0,
                     const std::string& newestRevision = {}) const;
    // The same with another file as %4% (already fit to be shown).
    std::string fillNaming(const std::string& text, const std::string& file,
                           std::int32_t result = 0, const std::string& newestRevision = {}) const;
    // The text for the image the program carries, or the one for the file.
    const char* textFor(const char* builtIn, const char* withFile) const;
    // The text, the file's origin after it when there is a file.
    std::string withOrigin(const std::string& text) const;

    std::string m_productName;
    std::string m_applicationName;
    std::string m_firmwareFile;
    std::string m_firmwareOrigin;
};

} // namespace Lumo
