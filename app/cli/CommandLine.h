#pragma once
// The command line of vq4-update: a command (info or update) and options.
#include "hl/driver/VirtualControllerSettings.h"

#include <optional>
#include <string>
#include <vector>

namespace Lumo::Cli {

struct CommandLine {
    enum eCommand { eInfo, eUpdate, eHelp, eVersion };

    eCommand command = eHelp;
    bool yes = false;
    std::string serial; // empty: the one controller connected
    bool simulate = false;
    std::vector<Lhl2::VirtualControllerSettings> simulation;

    // Parses argv; on a usage error returns nothing and sets `error`.
    static std::optional<CommandLine> parse(int argc, const char* const* argv, std::string& error);
    static std::string helpText();
};

} // namespace Lumo::Cli
