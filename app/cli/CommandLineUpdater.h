#pragma once
// The command-line front end on the same update logic and configuration
// record as the wizard: `info` shows the controller, `update` switches it
// into DFU mode (or finds it already there), downloads with a progress view,
// waits for the reboot with the same 30 one-second checks the wizard makes
// and confirms the new revision. Returns the exit code.
#include "FirmwareUpdaterConfig.h"

#include <cstdint>
#include <cstdio>
#include <functional>

namespace Lumo::Cli {

class CommandLineUpdater {
public:
    struct tIo {
        std::FILE* out = stdout;
        std::FILE* err = stderr;
        std::FILE* in = stdin;
        bool outIsTerminal = false;
        bool inIsTerminal = false;
    };

    CommandLineUpdater(FirmwareUpdaterConfig& config, std::function<std::uint32_t()> progress,
                       tIo io);

    int info();
    int update(bool assumeYes);

private:
    bool scanAndShow();
    bool confirm(const char* question);
    int download();
    int confirmRevision();

    FirmwareUpdaterConfig& m_config;
    std::function<std::uint32_t()> m_progress;
    tIo m_io;
    Lhl2::USBDeviceInfo m_info;
    std::string m_installed;
    std::string m_newest;
    bool m_updateAvailable = false;
};

} // namespace Lumo::Cli
