// vq4-update: the command-line VELTRO Q4 updater.
#include "cli/CommandLine.h"
#include "cli/CommandLineUpdater.h"
#include "cli/CommandReport.h"
#include "cli/ExitCode.h"
#include "cli/FirmwareFileReport.h"
#include "cli/JsonView.h"
#include "cli/TextView.h"
#include "drivers/RealDrivers.h"
#include "drivers/VirtualControllerSetup.h"
#include "firmware/FirmwareFile.h"
#include "gp/AppIdentity.h"
#include "gp/Init_GP.h"
#include "update/FirmwareBackup.h"
#include "update/FirmwareUpdaterConfig.h"
#include "update/ThirdPartyComponents.h"
#include "update/VQ4UpdaterUpgradeLogic.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace Lumo;

namespace {

// Text for people, or one JSON document on stdout for scripts (progress
// and questions then go to stderr).
std::unique_ptr<Cli::RecordView> makeView(bool json) {
    // With JSON, progress goes to stderr, so stderr is tested for a terminal; text progress shares
    // stdout with the results.
    if (json)
        return std::make_unique<Cli::JsonView>(stdout, stderr, isatty(STDERR_FILENO));
    return std::make_unique<Cli::TextView>(stdout, stderr, isatty(STDOUT_FILENO));
}

Cli::UpdateRecord::eCommand recordCommand(Cli::CommandLine::eCommand command) {
    switch (command) {
    case Cli::CommandLine::eList:
        return Cli::UpdateRecord::eList;
    case Cli::CommandLine::eInfo:
        return Cli::UpdateRecord::eInfo;
    case Cli::CommandLine::eUpdate:
        return Cli::UpdateRecord::eUpdate;
    case Cli::CommandLine::eCheck:
        return Cli::UpdateRecord::eCheck;
    case Cli::CommandLine::eBackup:
        return Cli::UpdateRecord::eBackup;
    default:
        // Help and version return in main before run is reached.
        return Cli::UpdateRecord::eNone;
    }
}

int run(const Cli::CommandLine& line) {
    auto view = makeView(line.json);
    // The report is made before the file is read, so a refused file is still reported through the
    // chosen view.
    Cli::CommandReport report(recordCommand(line.command), *view);
    // list and update --all report on every controller, each in its own
    // record, also when a refused firmware file stops them before the scan.
    report.record().everyController = line.command == Cli::CommandLine::eList || line.all;
    // A firmware file is read and checked before any device is looked at:
    // a refused one leaves every controller alone.
    std::optional<FirmwareFile> file;
    // No file given means the built-in image.
    if (!line.firmware.empty()) {
        file.emplace(line.firmware, FirmwareFile::tGivenRelease::byOption(line.release));
        // check only reads the file and reports on it; it returns before any driver or device is
        // set up.
        if (line.command == Cli::CommandLine::eCheck)
            return Cli::FirmwareFileReport::check(*file, report);
        // A refused file ends the command here; the flag tells refused whether an update was asked
        // for.
        if (!file->accepted())
            return Cli::FirmwareFileReport::refused(*file, report,
                                                    line.command == Cli::CommandLine::eUpdate);
    }
    // image may refer into file, which lives to the end of run, so the reference stays valid
    // through every updater call.
    const FirmwareImage& image = file ? file->image() : FirmwareImage::builtIn();
    std::unique_ptr<VirtualControllerSetup> simulation;
    std::unique_ptr<RealDrivers> drivers;
    // Only one of simulation and drivers is created; the virtual controller is set up with the
    // image's release number.
    if (line.simulate)
        simulation =
            std::make_unique<VirtualControllerSetup>(line.simulation, image.releaseNumber());
    else
        drivers = std::make_unique<RealDrivers>();
    VQ4UpdaterUpgradeLogic logic(image);
    logic.chooseSerial(line.serial);
    logic.allowUnsigned(line.allowUnsigned);
    // Backups go to the default folder unless --no-backup was given.
    if (!line.noBackup)
        logic.setBackupFolder(FirmwareBackup::defaultFolder());
    const FirmwareUpdaterConfig config = FirmwareUpdaterConfig::forVQ4();
    Cli::CommandLineUpdater::tIo io;
    io.in = STDIN_FILENO;
    // Whether stdin is a terminal is passed with its descriptor; input that is no terminal cannot
    // answer the quit question.
    io.inIsTerminal = isatty(STDIN_FILENO);
    Cli::CommandLineUpdater updater(logic, config, io, report);
    switch (line.command) {
    case Cli::CommandLine::eList:
        return updater.list();
    case Cli::CommandLine::eInfo:
        return updater.info();
    case Cli::CommandLine::eBackup:
        return updater.backup(line.backupFile, line.force);
    default:
        // Everything else reaching here is update: every controller with --all, otherwise one.
        return line.all ? updater.updateAll(line.yes) : updater.update(line.yes, line.allowOlder);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto line = Cli::CommandLine::parse(argc, argv, error);
    if (!line) {
        // Even a command line that could not be parsed gets a JSON document with the usage exit
        // code when it asks for JSON.
        if (Cli::CommandLine::asksForJson(argc, argv)) {
            // Scripts get their document even then (the error also on stderr).
            Cli::JsonView view(stdout, stderr, false);
            Cli::CommandReport report(Cli::UpdateRecord::eNone, view);
            report.say(Cli::UpdateRecord::eError, error);
            return report.finish(Cli::ExitCode::kUsage);
        }
        // Without JSON, the error and a hint go to stderr only.
        std::fprintf(stderr, "vq4-update: %s\nTry 'vq4-update --help'.\n", error.c_str());
        return Cli::ExitCode::kUsage;
    }
    if (line->command == Cli::CommandLine::eHelp) {
        std::fputs(Cli::CommandLine::helpText().c_str(), stdout);
        return 0;
    }
    if (line->command == Cli::CommandLine::eVersion) {
        std::fputs(Lumo::ThirdPartyComponents::versionText(Lumo::ThirdPartyComponents::eCommandLine,
                                                           LUMO_VERSION)
                       .c_str(),
                   stdout);
        return 0;
    }
    // Set up only after help and version have returned, and Exit_GP runs after run, so every
    // command runs between the two.
    GP::Init_GP(GP::makeFourCC("ZR7K"), "VQ4 Update");
    int code = run(*line);
    GP::Exit_GP();
    return code;
}
