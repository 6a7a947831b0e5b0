#pragma once
// The command-line front end on the same update logic (through its face,
// IUpdateLogic) and product record as the wizard: `info` shows the controller and the image the
// logic carries (the built-in one or a firmware file's, with the file's
// origin: what the maker's signature says of it), `update` switches
// it into DFU mode (or finds it already there), downloads with a progress
// view, waits for the reboot with the same checks the wizard makes and
// confirms the new revision. `list` shows every connected controller, and
// `update --all` updates each one that needs it in turn, with a summary.
//
// Each command fills the report's record (what it found, each sentence for
// the user, the exit code; list and update --all a ControllerRecord for
// each controller) and the report's view shows it, as text or as JSON.
// Returns the exit code.
//
// It is the running update's observer, polling the logic while it waits
// for the outcome; the progress view shows the bytes acknowledged.
//
// The serial number chosen on the logic (chooseSerial) may be the start of
// one: info, update and backup take the one controller whose serial number
// it is, or else the one whose serial number starts with it; several such
// controllers are named and none is taken.
#include "cli/CommandReport.h"
#include "gp/InterruptRequest.h"
#include "update/FirmwareUpdaterConfig.h"
#include "update/IUpdateLogic.h"
#include "update/IUpdateObserver.h"
#include "update/UpdateVerdict.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace Lumo::Cli {

class ProgressView;

class CommandLineUpdater : private IUpdateObserver {
public:
    // Where questions are asked: on err, answered on the file descriptor
    // in when that is a terminal.
    struct tIo {
        std::FILE* err = stderr;
        int in = 0;
        bool inIsTerminal = false;
    };

    CommandLineUpdater(IUpdateLogic& logic, const FirmwareUpdaterConfig& config, tIo io,
                       CommandReport& report);

    // Every connected controller, a record each (as text a line each,
    // ControllerRecordText); 0 also when none is connected (the text output
    // is then empty and stderr says so), kUsbUnavailable when USB could not
    // be searched.
    int list();
    int info();
    // allowOlder: a firmware file's image also when its release is not
    // newer than the installed one (the built-in image only updates an
    // older controller).
    int update(bool assumeYes, bool allowOlder = false);
    // Saves the firmware the controller runs to path as a .dfu file (an
    // existing file only when replace), if the controller can give it back,
    // and waits until it runs its firmware again. A file that could not be
    // written is refused before the controller is looked for.
    int backup(const std::string& path, bool replace);
    // Updates every controller that needs it, one at a time, each confirmed
    // by its serial number, asking once first (unless assumeYes). A failure
    // leaves the others to go on; an interrupt lets the running one finish
    // and starts no other. 0 when every one that needed it was updated (or
    // none needed it), kSomeUpdated when some were and others not; when
    // none was, the failures' code if they all failed the same way, else
    // kNoneUpdated.
    int updateAll(bool assumeYes);

    // What list and update --all found (and did), for other views.
    const std::vector<ControllerRecord>& records() const { return m_record.controllers; }

private:
    // The connected controllers as records; false when USB could not be
    // searched.
    bool collect(std::vector<ControllerRecord>& records);
    // Resolves a serial-number prefix chosen on the logic to the whole serial
    // number; 0, or the exit code when the prefix fits several controllers.
    int choosePrefix();
    // DFU mode, download and the verdict, once the controller is shown and
    // the image fits; the exit code.
    int write();
    // Updates the one controller of a record and notes how it ended; the
    // fields of one controller in the command's record are emptied again.
    void updateRecorded(ControllerRecord& record);
    static int overallCode(const std::vector<ControllerRecord>& records);
    // 0 when the controller is found and shown, else the exit code.
    int scanAndShow();
    // Says why the scan found no controller to take; the exit code.
    int notFound();
    // Says that another program has the controller; the exit code.
    int inUse();
    // Says why the controller could not be locked although nobody holds
    // it; the exit code.
    int noLock();
    // Whether the image may go to this controller; else says why not and
    // sets the exit code. Warns when it goes to a real controller unsigned
    // because the user allowed it.
    bool imageFits(bool allowOlder, int& code);
    bool confirmStart(const char* question);
    // Takes a signal that came since the last look; whether the command
    // was asked to stop.
    bool stopRequested();
    // Says that the command stopped before sending anything; the exit code.
    int stoppedBeforeSending();
    int download();
    // Polls the update until its outcome is in, or until it ends without one
    // after a stop; whether the user asked to stop.
    bool follow(ProgressView& view);
    // Records and tells the backup the update kept first, if it kept one
    // (once its worker has ended, also when it was stopped).
    void noteBackup();
    // What the update came to, as an exit code; says why it failed.
    int downloadOutcome(const IUpdateLogic::tOutcome& outcome);
    // IUpdateObserver. The phase is said once when the worker does
    // something besides the download (saving the installed firmware,
    // reading back what it wrote).
    void onPhase(IUpdateLogic::ePhase phase) override;
    void onProgress(std::uint32_t acknowledged, std::uint32_t total) override;
    void onFinished(const IUpdateLogic::tOutcome& outcome) override;
    // After a backup on request: whether the controller runs its firmware
    // again (it is looked for as after an update).
    bool backFromBackup();
    // Looks for the controller with this serial number after it was reset
    // or rebooted, until the verdict settles or the looks run out; seen is
    // the last look.
    UpdateVerdict::eOutcome awaitReturn(const std::string& serial, UpdateVerdict::tSighting& seen);
    // Waits for the updated controller to come back and presents the
    // verdict (UpdateVerdict) as an exit code.
    int confirmRevision();
    void step(const char* text);
    void error(std::string text) { m_report.say(UpdateRecord::eError, std::move(text)); }

    IUpdateLogic& m_logic;
    const FirmwareUpdaterConfig& m_config;
    tIo m_io;
    CommandReport& m_report;
    UpdateRecord& m_record;
    // The controller the command works on, as the logic described it.
    IUpdateLogic::tDeviceInfo m_info;
    // SIGINT, SIGTERM and SIGHUP are caught from the command's start to its
    // end; whether one asked the command to stop (update --all starts no
    // further controller then).
    GP::InterruptRequest m_signals;
    bool m_stopAsked = false;
    IUpdateLogic::ePhase m_shownPhase = IUpdateLogic::ePhaseIdle;
    // What the running update came to, and the bytes acknowledged so far.
    IUpdateLogic::tOutcome m_outcome;
    std::uint32_t m_acknowledged = 0;
    // Blocks are being written (the download phase began): from then on the
    // progress is shown, and Ctrl-C asks before it stops anything.
    bool m_writing = false;
};

} // namespace Lumo::Cli
