/*
 * Builds the JSON document of a command's record with JsonWriter and prints it in one piece when
 * the command ends. finished makes a fresh writer and calls write, which picks one of two shapes.
 * A record of every controller goes through writeEvery and writeListed. Any other record gets the
 * fields of one controller. Both shapes end with writeOutcome, which closes the outermost object.
 * While the command runs, said copies warnings and errors to the error stream, and controllerFound
 * writes nothing, so the output stream holds only the document.
 */
#include "cli/JsonView.h"

#include "cli/ExitCode.h"

namespace Lumo::Cli {

namespace {

void writeController(JsonWriter& json, const std::optional<UpdateRecord::tController>& c) {
    // A missing controller still gives its key a value: null, so the key that write has just put
    // stays followed by a value.
    if (!c) {
        json.null();
        return;
    }
    // mode is a word, not a bool: "dfu" for a controller found in DFU mode, otherwise "runtime";
    // installed_release comes out null when the optional is empty.
    json.beginObject()
        .key("product")
        .value(c->product)
        .key("serial_number")
        .value(c->serialNumber)
        .key("mode")
        .value(c->dfuMode ? "dfu" : "runtime")
        .key("installed_release")
        .value(c->installedRelease)
        .key("vendor_id")
        .value(c->vendorId)
        .key("product_id")
        .value(c->productId)
        .endObject();
}

void writeImage(JsonWriter& json, const std::optional<UpdateRecord::tImage>& image) {
    // No image recorded (e.g. a command that failed before choosing one) is written as null.
    if (!image) {
        json.null();
        return;
    }
    // An empty problem becomes null rather than "", and the four file-only fields come out null
    // for an image made by tImage::of(FirmwareImage), which leaves them unset.
    json.beginObject()
        .key("release")
        .value(image->release)
        .key("size")
        .value(image->size)
        .key("crc32")
        .value(image->crc32)
        .key("test_image")
        .value(image->testImage)
        .key("passed_checks")
        .value(image->passedChecks)
        .key("problem")
        .value(image->problem.empty() ? std::nullopt : std::optional(image->problem))
        .key("origin")
        .value(image->origin)
        .key("origin_text")
        .value(image->originText)
        .key("needs_allow_unsigned")
        .value(image->needsPermission)
        .key("description")
        .value(image->description)
        .key("format")
        .value(image->format)
        .key("format_text")
        .value(image->formatText)
        .key("release_source")
        .value(image->releaseSource)
        .endObject();
}

// One controller of list or update --all; update --all adds how its update
// ended.
void writeListed(JsonWriter& json, const ControllerRecord& c, bool updated) {
    // installed_release is null in DFU mode whatever c.installed holds, as in the
    // single-controller record.
    json.beginObject()
        .key("serial_number")
        .value(c.serial)
        .key("mode")
        .value(c.dfuMode ? "dfu" : "runtime")
        .key("installed_release")
        .value(c.dfuMode ? std::nullopt : std::optional(c.installed))
        .key("would_write")
        .value(c.wouldWrite)
        .key("update_available")
        .value(c.updateAvailable);
    // Only update --all adds the outcome fields, so entries of list stay short; outcome is
    // ExitCode's name for the same number given in exit_code.
    if (updated)
        json.key("outcome")
            .value(ExitCode::name(c.exitCode))
            .key("exit_code")
            .value(c.exitCode)
            .key("message")
            .value(c.message)
            .key("downloaded_bytes")
            .value(c.downloadedBytes)
            .key("release_after_update")
            .value(c.releaseAfterUpdate)
            .key("backup_file")
            .value(c.backupFile)
            .key("verified")
            .value(c.verified);
    json.endObject();
}

// The fields that end every document: how the command ended and what it
// said.
void writeOutcome(JsonWriter& json, const UpdateRecord& r) {
    // Opens no object of its own: it continues the one its caller began and closes it at the end,
    // so it must be the last call for a record.
    json.key("outcome").value(ExitCode::name(r.exitCode)).key("messages").beginArray();
    // Each message becomes an object with its level's name; with no messages the array is written
    // empty, as [].
    for (const UpdateRecord::tMessage& m : r.messages)
        json.beginObject()
            .key("level")
            .value(UpdateRecord::levelName(m.level))
            .key("text")
            .value(m.text)
            .endObject();
    json.endArray()
        .key("exit_code")
        .value(r.exitCode)
        .key("exit_meaning")
        .value(ExitCode::meaning(r.exitCode))
        .endObject();
}

// list and update --all: the image and a record for each controller in
// place of the fields of one.
void writeEvery(JsonWriter& json, const UpdateRecord& r) {
    json.beginObject()
        .key("command")
        .value(UpdateRecord::commandName(r.command))
        .key("firmware_file")
        .value(r.firmwareFile)
        .key("image");
    writeImage(json, r.image);
    json.key("controllers").beginArray();
    for (const ControllerRecord& c : r.controllers)
        writeListed(json, c, r.command == UpdateRecord::eUpdate);
    // usb_failure follows the array and is null when USB could be searched.
    json.endArray().key("usb_failure").value(r.usbFailure);
    writeOutcome(json, r);
}

} // namespace

// err is the progress stream, so the download bar and the update's steps go there and never into
// out.
JsonView::JsonView(std::FILE* out, std::FILE* err, bool errIsTerminal)
    : RecordView(err, errIsTerminal), m_out(out), m_err(err) {}

void JsonView::said(const UpdateRecord::tMessage& message) {
    // Info messages stay in the document only; warnings and errors also go to err at once, flushed
    // so a log shows them in order.
    if (message.level == UpdateRecord::eInfoLevel)
        return;
    std::fprintf(m_err, "%s\n", message.text.c_str());
    std::fflush(m_err);
}

void JsonView::write(JsonWriter& json, const UpdateRecord& r) {
    // The list shape has no single-controller fields at all, not even as nulls.
    if (r.everyController) {
        writeEvery(json, r);
        return;
    }
    json.beginObject().key("command");
    // commandName has no name for eNone, e.g. after a command-line error, so the command is null
    // then.
    if (const char* command = UpdateRecord::commandName(r.command))
        json.value(command);
    else
        json.null();
    json.key("firmware_file").value(r.firmwareFile).key("controller");
    writeController(json, r.controller);
    json.key("image");
    writeImage(json, r.image);
    json.key("update_available")
        .value(r.updateAvailable)
        .key("downloaded_bytes")
        .value(r.downloadedBytes)
        .key("release_after_update")
        .value(r.releaseAfterUpdate)
        .key("backup_file")
        .value(r.backupFile)
        .key("verified")
        .value(r.verified)
        .key("several_controllers")
        .beginArray();
    // Filled only when several controllers were connected and none was chosen; otherwise the array
    // is [].
    for (const std::string& serial : r.severalControllers)
        json.value(serial);
    json.endArray()
        .key("in_use_by")
        .value(r.inUseBy)
        .key("lock_problem")
        .value(r.lockProblem)
        .key("usb_failure")
        .value(r.usbFailure);
    writeOutcome(json, r);
}

void JsonView::finished(const UpdateRecord& record) {
    // A fresh writer for each record: out gets the document only once the command has ended, and
    // text() then ends with a newline after the closing brace.
    JsonWriter json;
    write(json, record);
    std::fputs(json.text().c_str(), m_out);
    std::fflush(m_out);
}

} // namespace Lumo::Cli
