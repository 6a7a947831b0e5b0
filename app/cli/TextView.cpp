/*
 * Writes the record as text for people, each part as soon as it is known. controllerFound prints
 * the controller and the image once both are found. said sends each message as it is made: info to
 * out, warnings and errors to err. finished adds what only the whole record holds, chosen by the
 * command.
 */
#include "cli/TextView.h"

#include "cli/ControllerRecordText.h"
#include "gp/Utf.h"
#include "update/IUpdateLogic.h"

namespace Lumo::Cli {

using GP::Utf;

TextView::TextView(std::FILE* out, std::FILE* err, bool outIsTerminal)
    : RecordView(out, outIsTerminal), m_out(out), m_err(err) {}

void TextView::controllerFound(const UpdateRecord& r) {
    // Both controller and image are dereferenced without a check; this relies on both being set,
    // as RecordView promises for this call.
    const UpdateRecord::tController& c = *r.controller;
    // A file's image need not be the newest: it is shown as the file's.
    std::fprintf(
        m_out,
        "Controller:         %s\nSerial number:      %s\nInstalled revision: %s\n"
        "%s%s\n",
        Utf::escapeControls(c.product).c_str(), Utf::escapeControls(c.serialNumber).c_str(),
        c.installedRelease.value_or(IUpdateLogic::kDfuModeRevision).c_str(),
        r.firmwareFile ? "File revision:      " : "Newest revision:    ", r.image->release.c_str());
    if (r.firmwareFile)
        std::fprintf(m_out, "Origin:             %s\n", r.image->originText.c_str());
}

void TextView::said(const UpdateRecord::tMessage& message) {
    std::FILE* to = message.level == UpdateRecord::eInfoLevel ? m_out : m_err;
    std::fprintf(to, "%s\n", message.text.c_str());
    std::fflush(to);
}

void TextView::showFile(const UpdateRecord& r) {
    const UpdateRecord::tImage& image = *r.image;
    // A release given with --release is named as such; otherwise releaseSourceText says where it
    // was read, and "from " is printed alone when that text is unset.
    const std::string source = image.releaseSource == "given"
                                   ? "given with --release"
                                   : "from " + image.releaseSourceText.value_or("");
    std::fprintf(
        m_out,
        "Firmware file:      %s\nFormat:             %s\nImage size:         %zu bytes\n"
        "Release:            %s (%s)\nCRC-32:             0x%08X\nTest image:         %s\n"
        "Origin:             %s%s\n",
        Utf::escapeControls(r.firmwareFile.value_or("")).c_str(),
        image.formatText.value_or("").c_str(), image.size, image.release.c_str(), source.c_str(),
        unsigned(image.crc32), image.testImage ? "yes (for the virtual controller only)" : "no",
        image.originText.c_str(),
        image.needsPermission ? "; a real controller gets it only with --allow-unsigned" : "");
}

// The table of list; the summary of update --all once it has found
// controllers.
void TextView::showControllers(const UpdateRecord& r) {
    // list always prints its table; update --all prints its summary only when controllers were
    // found.
    if (r.command == UpdateRecord::eList) {
        ControllerRecordText::writeList(r.controllers, m_out);
    } else if (!r.controllers.empty()) {
        std::fprintf(m_out, "\n");
        ControllerRecordText::writeSummary(r.controllers, m_out);
    }
}

void TextView::finished(const UpdateRecord& r) {
    // At most one of these is printed; a record that fits none of them is only flushed.
    if (r.everyController)
        showControllers(r);
    else if (r.command == UpdateRecord::eCheck && r.image)
        showFile(r);
    else if (r.command == UpdateRecord::eInfo && r.controller)
        std::fprintf(m_out, "Update available:   %s\nFirmware image:     %s\n",
                     r.updateAvailable.value_or(false) ? "yes" : "no",
                     r.image->description.c_str());
    std::fflush(m_out);
}

} // namespace Lumo::Cli
