#pragma once
// A controller's firmware kept as a .dfu file (the firmware as the
// controller gave it back, then a DFU 1.1 suffix with the controller's
// vendor and product ID and the release it ran as bcdDevice), so that a
// bad update can be undone with the firmware-file support.
//
// Files are written whole or not at all: the bytes go to a temporary file
// beside the target (a hidden name that fits the folder's file system), are
// synced, and the file is then moved into place. A file that must not
// replace another is moved with renameat2(RENAME_NOREPLACE); where the file
// system cannot do that, with link() (and the temporary name removed);
// where it has no hard links either (vfat, exFAT), the name is first
// claimed by an exclusive create of an empty file and the whole temporary
// file renamed over that claim. The target's name thus holds nothing, the
// whole file, or, in that last case only, for a moment (or after a power
// cut at that moment) an empty file; never part of the bytes. A process
// that itself replaces files could replace the claim in that moment and
// have its file replaced in turn. New files get mode 0666 less the umask.
//
// Automatic backups live in one folder, each under a name of its own
// (fileName: the controller, the release, the content's CRC-32), so no
// backup ever replaces another. The same firmware kept again is the file
// that holds it already. None is ever removed by the program: the folder
// grows only by the distinct firmware its controllers ran.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Lumo {

class FirmwareBackup {
public:
    // bcdDevice of a backup whose release is not known.
    static constexpr std::uint16_t kUnknownRelease = 0xFFFF;
    // How writing a file, or the look before it, ended.
    enum eFile {
        eDone,   // written (the look: it can be written)
        eExists, // something is there already, and replacing was not asked
        eFailed, // the problem says why
    };

    // $XDG_STATE_HOME/vq4-updater/backups ($XDG_STATE_HOME when it is an
    // absolute path, else ~/.local/state); empty without either.
    static std::string defaultFolder();
    // The file's bytes for firmware of the release (kUnknownRelease: not
    // known) read back from the controller.
    static std::vector<std::uint8_t> dfuFile(std::span<const std::uint8_t> firmware,
                                             std::uint16_t release);
    // Whether a file can be written to path, before anything is done to
    // get its bytes: its folder exists, is a folder this process may write
    // in, its file system takes a name that long, and (unless replace)
    // nothing is there yet, not even a symbolic link to nothing; with
    // replace, what is there is no folder. eExists or eFailed and why
    // ("PATH exists", "the folder F does not exist", ...).
    static eFile checkDestination(const std::string& path, bool replace, std::string& problem);
    // Writes bytes to path whole (see above); an existing file is kept
    // unless replace. eExists or eFailed and why ("PATH exists", "cannot
    // write PATH: " and the system's error).
    static eFile write(const std::string& path, std::span<const std::uint8_t> bytes, bool replace,
                       std::string& problem);
    // Keeps the firmware as folder/fileName(...) (making the folder,
    // private to the user, as needed), never replacing a file: a file of
    // that name that holds these very bytes is the backup already; another
    // one leaves the name to it, and the backup takes the name with "-2"
    // (... "-9") before ".dfu". The file's path, or empty and why.
    static std::string keep(const std::string& folder, const std::string& serial,
                            std::uint16_t release, std::span<const std::uint8_t> firmware,
                            std::string& problem);
    // The name keep gives a backup: the serial number made safe for a file
    // name ("no-serial" for none; a long one cut and told apart by its own
    // CRC-32 after '~'), '-', the release ("unknown" when not known), '-',
    // the firmware's CRC-32 in eight hex digits, ".dfu". At most 90 bytes.
    static std::string fileName(const std::string& serial, std::uint16_t release,
                                std::span<const std::uint8_t> firmware);

private:
    static bool makeFolder(const std::string& folder, std::string& problem);
};

} // namespace Lumo
