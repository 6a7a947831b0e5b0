#pragma once
// What vq4-update found of one controller, and for update --all what became
// of it: the data that `list` and the summary of `update --all` are written
// from. The strings are the device's own (serial number) or the program's
// (revisions, message); a view escapes what it shows.
#include <cstdint>
#include <optional>
#include <string>

namespace Lumo::Cli {

struct ControllerRecord {
    std::string serial;     // empty: the controller reports none
    bool dfuMode = false;   // found in DFU mode (its boot loader answers)
    std::string installed;  // the installed revision; "DFU mode" in DFU mode
    std::string wouldWrite; // the revision of the image the program would write
    bool updateAvailable = false;
    // update --all: its exit code (as `update --serial SERIAL` would have
    // ended; kUpToDate for one that needed no update) and one line on how
    // it ended.
    int exitCode = 0;
    std::string message;
    // update --all: the bytes it acknowledged of its own download, once
    // that download started.
    std::optional<std::uint32_t> downloadedBytes;
    // update --all: the revision it reported when it came back after its
    // update (also another than it should have).
    std::optional<std::string> releaseAfterUpdate;
    // update --all: the .dfu file its installed firmware was saved to
    // before the write, and whether the write was read back and found the
    // same (none: not read back).
    std::optional<std::string> backupFile;
    std::optional<bool> verified;
};

} // namespace Lumo::Cli
