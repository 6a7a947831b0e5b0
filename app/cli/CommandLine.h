#pragma once
// The command line of vq4-update: a command (list, info, update or check)
// and options.
#include "hl/driver/virtual/VirtualControllerSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Lumo::Cli {

struct CommandLine {
    enum eCommand { eList, eInfo, eUpdate, eCheck, eBackup, eHelp, eVersion };

    eCommand command = eHelp;
    bool yes = false;
    // The controller's serial number, or the start of the only serial
    // number that starts with it; empty: the one controller connected.
    std::string serial;
    // update --all: every controller that needs it, one after another.
    bool all = false;
    // One JSON document on stdout instead of text.
    bool json = false;
    bool simulate = false;
    std::vector<Lhl2::VirtualControllerSettings> simulation;
    // A firmware file to use instead of the built-in image (--firmware FILE,
    // or check FILE); empty: the built-in image.
    std::string firmware;
    // The release of a file that carries none (--release X.Y.Z).
    std::optional<std::uint16_t> release;
    // update: also a file whose release is not newer than the installed one.
    bool allowOlder = false;
    // update: also a file the maker did not sign, to a real controller of a
    // build with the maker's keys.
    bool allowUnsigned = false;
    // backup: the file the controller's firmware is saved to, replacing an
    // existing one only with --force.
    std::string backupFile;
    bool force = false;
    // update: no automatic backup of the installed firmware.
    bool noBackup = false;

    // Parses argv; on a usage error returns nothing and sets `error`.
    static std::optional<CommandLine> parse(int argc, const char* const* argv, std::string& error);
    static std::string helpText();
    // Whether the arguments ask for JSON (--json), for a command line that
    // did not parse: the usage error then comes as a document too.
    static bool asksForJson(int argc, const char* const* argv);
};

} // namespace Lumo::Cli
