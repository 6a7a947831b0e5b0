#pragma once
// The command-line front end on the same update logic and configuration
// record as the wizard: `info` shows the controller and the image the
// logic carries (the built-in one or a firmware file's, with the file's
// origin: what the maker's signature says of it), `update` switches
// it into DFU mode (or finds it already there), downloads with a progress
// view, waits for the reboot with the same checks the wizard makes and
// confirms the new revision.
//
// Each command fills the report's record (what it found, each sentence for
// the user, the exit code) and the report's view shows it, as text or as
// JSON. Returns the exit code.
#include "CommandReport.h"
#include "FirmwareUpdaterConfig.h"
#include "VQ4UpdaterUpgradeLogic.h"

#include <cstdint>
#include <cstdio>

namespace Lumo::Cli {

class CommandLineUpdater {
public:
    // Where questions are asked: on err, answered on the file descriptor
    // in when that is a terminal.
    struct tIo {
        std::FILE* err = stderr;
        int in = 0;
        bool inIsTerminal = false;
    };

    CommandLineUpdater(VQ4UpdaterUpgradeLogic& logic, FirmwareUpdaterConfig& config, tIo io,
                       CommandReport& report);

    int info();
    // allowOlder: a firmware file's image also when its release is not
    // newer than the installed one (the built-in image only updates an
    // older controller).
    int update(bool assumeYes, bool allowOlder = false);
    // Saves the firmware the controller runs to path as a .dfu file (an
    // existing file only when replace), if the controller can give it back,
    // and waits until it runs its firmware again.
    int backup(const std::string& path, bool replace);

private:
    // 0 when the controller is found and shown, else the exit code.
    int scanAndShow();
    // Says why the scan found no controller to take; the exit code.
    int notFound();
    // Says that another program has the controller; the exit code.
    int inUse();
    // Whether the image may go to this controller; else says why not and
    // sets the exit code. Warns when it goes to a real controller unsigned
    // because the user allowed it.
    bool imageFits(bool allowOlder, int& code);
    bool confirmStart(const char* question);
    int download();
    // What the worker ended with, as an exit code; says why it failed.
    int downloadOutcome(std::int32_t outcome);
    // Says once what the worker is doing besides the download (saving the
    // installed firmware, reading back what it wrote).
    void showPhase(VQ4UpdaterUpgradeLogic::ePhase phase);
    // After a backup on request: whether the controller runs its firmware
    // again (it is looked for as after an update).
    bool backFromBackup();
    // Waits for the updated controller to come back and presents the
    // verdict (UpdateVerdict) as an exit code.
    int confirmRevision();
    void step(const char* text);
    void error(std::string text) { m_report.say(UpdateRecord::eError, std::move(text)); }

    VQ4UpdaterUpgradeLogic& m_logic;
    FirmwareUpdaterConfig& m_config;
    tIo m_io;
    CommandReport& m_report;
    UpdateRecord& m_record;
    Lhl2::USBDeviceInfo m_info;
    std::string m_installed;
    std::string m_newest;
    bool m_updateAvailable = false;
    VQ4UpdaterUpgradeLogic::ePhase m_shownPhase = VQ4UpdaterUpgradeLogic::ePhaseIdle;
};

} // namespace Lumo::Cli
