/*
 * Holds one table that pairs each exit code with a lower_snake_case name and a sentence, and
 * answers from it. table writes every entry in array order for the help. name and meaning look a
 * code up by a linear scan. For a code that is not in the table they fall back to "unknown" and an
 * empty string.
 */
#include "cli/ExitCode.h"

#include <cstdio>

namespace Lumo::Cli::ExitCode {

namespace {

// One row: the code, its name for the JSON output and the sentence the help prints.
struct tEntry {
    int code;
    const char* name;
    const char* meaning;
};

// The one description of each code: the help's table, the JSON documents
// and the per-controller lines of update --all are written from it.
constexpr tEntry kEntries[] = {
    {kUpdated, "ok",
     "updated (info, list: controllers found or none; check: the file can be used)"},
    {kUsage, "usage", "bad command line"},
    {kUpToDate, "up_to_date", "already up to date"},
    {kNoController, "no_controller", "no controller found"},
    {kNoDfuMode, "no_dfu_mode", "could not enter DFU mode"},
    {kDownloadFailed, "download_failed", "download failed"},
    {kNotBack, "not_back", "controller did not come back"},
    {kWrongRevision, "wrong_revision", "controller came back with another revision"},
    {kCancelled, "cancelled", "cancelled, or stopped before anything was written"},
    {kUsbUnavailable, "usb_unavailable", "USB is not available"},
    {kTestImage, "test_image",
     "the image is a test image (built in or a file's), which a real controller never gets"},
    {kSeveralControllers, "several_controllers",
     "several controllers are connected: choose one with --serial"},
    {kInUse, "in_use", "the controller is in use by another program; nothing was sent"},
    {kImageFailedChecks, "image_failed_checks",
     "the firmware image this program carries failed its checks (nothing was sent)"},
    {kFileRefused, "file_refused",
     "the firmware file was refused (the reason is printed); nothing was sent"},
    {kNotNewer, "not_newer",
     "the release of the firmware file is not newer than the installed one (see --allow-older)"},
    {kUnsigned, "unsigned",
     "the firmware file is not signed by the maker (see --allow-unsigned); nothing was sent"},
    {kSomeUpdated, "some_updated", "update --all: some controllers were updated, others not"},
    {kNoneUpdated, "none_updated",
     "update --all: no controller was updated, for different reasons"},
    {kBackupFailed, "backup_failed",
     "the controller's firmware could not be read back and saved (update: nothing was written; "
     "see --no-backup)"},
    {kVerifyFailed, "verify_failed", "the firmware written did not read back as it was written"},
    {kCannotUpload, "cannot_upload",
     "backup: the controller cannot give its firmware back; nothing was sent"},
    {kBackupNotWritten, "backup_not_written",
     "backup: the file was not written (it exists: see --force; or it could not be made)"},
    {kNoLock, "no_lock",
     "the controller could not be locked against other updaters (the reason is printed); "
     "nothing was sent"},
};

// Linear scan in array order; the first entry with this code is returned, or nullptr when no entry
// has it, which name and meaning turn into their fallbacks.
const tEntry* find(int code) {
    for (const tEntry& e : kEntries)
        if (e.code == code)
            return &e;
    return nullptr;
}

} // namespace

std::string table() {
    std::string text = "Exit codes:\n";
    // The lines follow the array's order, which lists the codes rising from 0 to 24.
    for (const tEntry& e : kEntries) {
        // Eight bytes hold a right-aligned three-digit field and two spaces plus the terminator;
        // code 3 starts its line with "  3  ".
        char number[8];
        std::snprintf(number, sizeof number, "%3d  ", e.code);
        text += number;
        text += e.meaning;
        text += '\n';
    }
    return text;
}

std::string name(int code) {
    const tEntry* e = find(code);
    // Code 1, which no entry has, gives "unknown".
    return e ? e->name : "unknown";
}

std::string meaning(int code) {
    const tEntry* e = find(code);
    // An unknown code gets an empty meaning rather than a placeholder sentence.
    return e ? e->meaning : "";
}

} // namespace Lumo::Cli::ExitCode
