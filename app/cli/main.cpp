// vq4-update: the command-line VELTRO Q4 updater.
#include "CommandLine.h"
#include "CommandLineUpdater.h"
#include "ExitCode.h"
#include "FirmwareFile.h"
#include "FirmwareFileReport.h"
#include "FirmwareUpdaterConfig.h"
#include "RealDrivers.h"
#include "VQ4UpdaterUpgradeLogic.h"
#include "VirtualControllerSetup.h"
#include "gp/AppIdentity.h"
#include "gp/Init_GP.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace Lumo;

namespace {

int run(const Cli::CommandLine& line) {
    // A firmware file is read and checked before any device is looked at:
    // a refused one leaves every controller alone.
    std::optional<FirmwareFile> file;
    if (!line.firmware.empty()) {
        file.emplace(line.firmware, line.release);
        if (line.command == Cli::CommandLine::eCheck)
            return Cli::FirmwareFileReport::check(*file, stdout, stderr);
        if (!file->accepted())
            return Cli::FirmwareFileReport::refused(*file, stderr,
                                                    line.command == Cli::CommandLine::eUpdate);
    }
    const FirmwareImage& image = file ? file->image() : FirmwareImage::builtIn();
    std::unique_ptr<VirtualControllerSetup> simulation;
    std::unique_ptr<RealDrivers> drivers;
    if (line.simulate)
        simulation =
            std::make_unique<VirtualControllerSetup>(line.simulation, image.releaseNumber());
    else
        drivers = std::make_unique<RealDrivers>();
    VQ4UpdaterUpgradeLogic logic(image);
    logic.chooseSerial(line.serial);
    logic.allowUnsigned(line.allowUnsigned);
    FirmwareUpdaterConfig config = FirmwareUpdaterConfig::forVQ4(logic);
    Cli::CommandLineUpdater::tIo io;
    io.in = STDIN_FILENO;
    io.outIsTerminal = isatty(STDOUT_FILENO);
    io.inIsTerminal = isatty(STDIN_FILENO);
    Cli::CommandLineUpdater updater(logic, config, io);
    switch (line.command) {
    case Cli::CommandLine::eList:
        return updater.list();
    case Cli::CommandLine::eInfo:
        return updater.info();
    default:
        return line.all ? updater.updateAll(line.yes) : updater.update(line.yes, line.allowOlder);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto line = Cli::CommandLine::parse(argc, argv, error);
    if (!line) {
        std::fprintf(stderr, "vq4-update: %s\nTry 'vq4-update --help'.\n", error.c_str());
        return Cli::ExitCode::kUsage;
    }
    if (line->command == Cli::CommandLine::eHelp) {
        std::fputs(Cli::CommandLine::helpText().c_str(), stdout);
        return 0;
    }
    if (line->command == Cli::CommandLine::eVersion) {
        std::printf("vq4-update %s\n", LUMO_VERSION);
        return 0;
    }
    GP::Init_GP(GP::makeFourCC("ZR7K"), "VQ4 Update");
    int code = run(*line);
    GP::Exit_GP();
    return code;
}
