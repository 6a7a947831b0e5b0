#pragma once
// A controller's firmware kept as a .dfu file (the firmware as the
// controller gave it back, then a DFU 1.1 suffix with the controller's
// vendor and product ID and the release it ran as bcdDevice), so that a
// bad update can be undone with the firmware-file support.
//
// Files are written whole or not at all: the bytes go to a temporary file
// beside the target, are synced, and the file is then moved into place (a
// backup the user names never replaces an existing file unless asked).
// Automatic backups live in one folder, one file per controller and
// release (SERIAL-X.Y.Z.dfu), the newest kKeptPerController of each
// controller kept.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Lumo {

class FirmwareBackup {
public:
    static constexpr std::size_t kKeptPerController = 3;
    // bcdDevice of a backup whose release is not known.
    static constexpr std::uint16_t kUnknownRelease = 0xFFFF;

    // $XDG_STATE_HOME/vq4-updater/backups ($XDG_STATE_HOME when it is an
    // absolute path, else ~/.local/state); empty without either.
    static std::string defaultFolder();
    // The file's bytes for firmware of the release (kUnknownRelease: not
    // known) read back from the controller.
    static std::vector<std::uint8_t> dfuFile(std::span<const std::uint8_t> firmware,
                                             std::uint16_t release);
    // Writes bytes to path as a whole (see above); an existing file is kept
    // unless replace. False and why ("... exists", the system's error).
    static bool write(const std::string& path, std::span<const std::uint8_t> bytes, bool replace,
                      std::string& problem);
    // Keeps the firmware as folder/SERIAL-X.Y.Z.dfu (making the folder,
    // private to the user, as needed), replacing a backup of the same
    // release, and removes that controller's oldest backups beyond
    // kKeptPerController. The file's path, or empty and why.
    static std::string keep(const std::string& folder, const std::string& serial,
                            std::uint16_t release, std::span<const std::uint8_t> firmware,
                            std::string& problem);
    // The name keep gives a backup: the serial number made safe for a file
    // name, '-', the release ("unknown" when not known), ".dfu".
    static std::string fileName(const std::string& serial, std::uint16_t release);

private:
    static bool makeFolder(const std::string& folder, std::string& problem);
    static void pruneOldest(const std::string& folder, const std::string& serial);
};

} // namespace Lumo
