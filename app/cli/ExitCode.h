#pragma once
// The exit codes of vq4-update; scripts rely on them.
#include <string>

namespace Lumo::Cli::ExitCode {

inline constexpr int kUpdated =
    0; // update: done and confirmed; info: controller shown; check: file taken
inline constexpr int kUsage = 2;        // bad command line
inline constexpr int kUpToDate = 3;     // update: the controller already runs the newest revision
inline constexpr int kNoController = 4; // no controller found
inline constexpr int kNoDfuMode = 5;    // it could not be switched into DFU mode
inline constexpr int kDownloadFailed = 6;
inline constexpr int kNotBack = 7;         // it did not come back after the update
inline constexpr int kWrongRevision = 8;   // it came back with another revision than the newest
inline constexpr int kCancelled = 9;       // not confirmed, or stopped before anything was written
inline constexpr int kUsbUnavailable = 10; // USB could not be searched at all
inline constexpr int kTestImage =
    11; // a test image (built in or a file's) never goes to a real controller
inline constexpr int kSeveralControllers = 12; // several connected and none chosen (--serial)
inline constexpr int kInUse = 13; // another updater or program has the controller; nothing sent
inline constexpr int kImageFailedChecks = 14; // the image failed its checks: never written
inline constexpr int kFileRefused =
    15;                              // the firmware file was refused (why is printed); nothing sent
inline constexpr int kNotNewer = 16; // update: the file's release is not newer than the installed
inline constexpr int kUnsigned =
    17; // update: a real controller gets no file the maker did not sign (--allow-unsigned)
// update --all: some controllers were updated, others not (a line for each says why).
inline constexpr int kSomeUpdated = 18;
// update --all: none of the controllers that needed it was updated, and they
// did not all fail the same way (when they did, that way's own code).
inline constexpr int kNoneUpdated = 19;
// Backup and verify (a controller that can give its firmware back):
inline constexpr int kBackupFailed =
    20; // the controller's firmware could not be saved (update: nothing was written)
inline constexpr int kVerifyFailed = 21; // update: what was written did not read back as written
inline constexpr int kCannotUpload =
    22; // backup: the controller cannot give its firmware back; nothing was sent
inline constexpr int kBackupNotWritten =
    23; // backup: the file was not written (it exists, or could not be made)
// The controller could not be locked against other updaters although none
// holds it (the lock folder cannot be used; why is printed); nothing sent.
inline constexpr int kNoLock = 24;

// The help's list of every code and its meaning.
std::string table();
// For scripts (vq4-update --json): a code's name in lower_snake_case
// ("up_to_date"; "ok" for 0) and its meaning, as table() gives it; for a
// code the program does not use, "unknown" and an empty meaning.
std::string name(int code);
std::string meaning(int code);

} // namespace Lumo::Cli::ExitCode
