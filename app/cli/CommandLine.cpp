/*
 * Turns the arguments of vq4-update into a CommandLine. parse builds the full option set: the
 * visible options plus two hidden positionals, command and file. It lets SimulationOptions::read
 * fill a variables_map, then checks combinations in a fixed order: serial, help and version, the
 * command word, the firmware and backup files, the choice of controllers, force and no-backup, and
 * last the simulation settings. The first broken rule sets the error text and ends parsing with
 * nothing. helpText prints the same visible options the parser accepts, and asksForJson scans the
 * raw arguments so that a failed parse can still answer as JSON.
 */
#include "cli/CommandLine.h"

#include "cli/ExitCode.h"
#include "drivers/SimulationOptions.h"
#include "drivers/VirtualControllerSetup.h"
#include "firmware/FirmwareFile.h"
#include "firmware/FirmwareImage.h"
#include "firmware/MakerPublicKeys.h"

#include <boost/program_options.hpp>
#include <sstream>
#include <string_view>

namespace Lumo::Cli {
namespace po = boost::program_options;

namespace {

// Builds only the options shown in the help; parse adds the command and file positionals on top,
// so they never appear in helpText. Switches given without po::value (help, version, yes, json,
// all, allow-older, allow-unsigned, no-backup, force) are read only by whether they are present in
// the variables_map.
po::options_description visibleOptions() {
    po::options_description o("Options");
    o.add_options()("help,h", "show this help and exit")("version", "show the version and exit")(
        "yes,y", "update without asking first")(
        "json", "write one JSON document on stdout instead of text (every command; list and "
                "update --all with a record per controller); "
                "progress and questions go to stderr")(
        "serial", po::value<std::string>()->value_name("SERIAL"),
        "the controller with this serial number, or the only one whose serial number starts "
        "with it (needed when several are connected)")(
        "all", "update: every controller that needs it, one "
               "after another")(
        "firmware", po::value<std::string>()->value_name("FILE"),
        "use the firmware in FILE (a .dfu file or a raw image) instead of the built-in image")(
        "release", po::value<std::string>()->value_name("X.Y.Z"),
        "the release of a firmware file that does not carry its own")(
        "allow-older", "update also with a firmware file whose release is not newer than the "
                       "installed one")(
        "allow-unsigned", "update a real controller also with a firmware file that is not "
                          "signed by the maker")(
        "no-backup",
        "update without saving the installed firmware first (a controller that "
        "can give it back has it saved by default)")("force", "backup: replace an existing file");
    // The simulation options join the same group, so they are both accepted by parse and listed in
    // the help.
    SimulationOptions::describe(o);
    return o;
}

// check takes its file either way: --firmware FILE check, or check FILE.
bool readFirmware(const po::variables_map& vm, CommandLine& line, std::string& error) {
    // An empty value, as in --firmware "", is refused here, because an empty firmware string means
    // the built-in image everywhere else.
    if (vm.count("firmware")) {
        line.firmware = vm["firmware"].as<std::string>();
        if (line.firmware.empty()) {
            error = "--firmware needs a file";
            return false;
        }
    }
    // The positional file means the destination for backup and the firmware for check; every other
    // command refuses it. Example: "update a.dfu" fails with the unexpected-argument message,
    // which points to --firmware.
    if (vm.count("file") && line.command == CommandLine::eBackup) {
        line.backupFile = vm["file"].as<std::string>();
    } else if (vm.count("file")) {
        if (line.command != CommandLine::eCheck) {
            error = "unexpected argument: " + vm["file"].as<std::string>() +
                    " (a firmware file goes with --firmware FILE)";
            return false;
        }
        // Both forms at once, as in --firmware a.dfu check b.dfu, are refused rather than letting
        // one of them win silently.
        if (!line.firmware.empty()) {
            error = "give the firmware file once: check FILE or --firmware FILE check";
            return false;
        }
        line.firmware = vm["file"].as<std::string>();
    }
    if (line.command == CommandLine::eBackup && line.backupFile.empty()) {
        error = "backup needs the file to write: backup FILE";
        return false;
    }
    if (line.command == CommandLine::eCheck && line.firmware.empty()) {
        error = "check needs a firmware file: check FILE";
        return false;
    }
    // parseRevision gives an empty optional for text it cannot read, and that becomes a usage
    // error here.
    if (vm.count("release")) {
        line.release = VirtualControllerSetup::parseRevision(vm["release"].as<std::string>());
        if (!line.release) {
            error = "--release takes a revision like 0.2.7";
            return false;
        }
    }
    line.allowOlder = vm.count("allow-older") != 0;
    line.allowUnsigned = vm.count("allow-unsigned") != 0;
    // Only the first of the three file-only options is named, in the order release, allow-older,
    // allow-unsigned. Example: --allow-older --allow-unsigned without a file reports
    // --allow-older.
    const char* needsFile = line.release         ? "--release"
                            : line.allowOlder    ? "--allow-older"
                            : line.allowUnsigned ? "--allow-unsigned"
                                                 : nullptr;
    if (needsFile && line.firmware.empty()) {
        error = std::string(needsFile) + " goes with a firmware file (--firmware FILE)";
        return false;
    }
    return true;
}

// Which controllers a command takes: list takes every one, update --all
// every one that needs it, and neither is narrowed by --serial.
bool readChoice(const po::variables_map& vm, CommandLine& line, std::string& error) {
    // Runs after readFirmware, because it reads line.allowOlder, which readFirmware sets.
    line.all = vm.count("all") != 0;
    if (line.all && line.command != CommandLine::eUpdate) {
        error = "--all goes with update";
        return false;
    }
    // list always takes every controller, and update takes every one only with --all, so --serial
    // is refused in both cases.
    const char* takesEvery = line.command == CommandLine::eList ? "list"
                             : line.all                         ? "update --all"
                                                                : nullptr;
    if (takesEvery && !line.serial.empty()) {
        error = std::string(takesEvery) + " takes every controller: leave out --serial";
        return false;
    }
    if (line.all && line.allowOlder) {
        error = "--allow-older goes with one controller (--serial), not with --all";
        return false;
    }
    return true;
}

} // namespace

std::optional<CommandLine> CommandLine::parse(int argc, const char* const* argv,
                                              std::string& error) {
    po::options_description all = visibleOptions();
    all.add_options()("command", po::value<std::string>())("file", po::value<std::string>());
    po::positional_options_description positional;
    // The first bare word is the command and the second is the file. Example: "check a.dfu" gives
    // command check and file a.dfu.
    positional.add("command", 1).add("file", 1);
    po::variables_map vm;
    if (!SimulationOptions::read(argc, argv, all, positional, vm, error))
        return std::nullopt;
    CommandLine line;
    line.yes = vm.count("yes") != 0;
    line.json = vm.count("json") != 0;
    // This check comes before --help is looked at, so --serial "" is refused even together with
    // --help.
    if (vm.count("serial")) {
        line.serial = vm["serial"].as<std::string>();
        if (line.serial.empty()) {
            error = "--serial needs a serial number";
            return std::nullopt;
        }
    }
    // With --help the line keeps its default command eHelp, and no command word or later check is
    // needed. The yes, json and serial values read above are still set.
    if (vm.count("help"))
        return line;
    // --version, like --help, returns before the command word is required.
    if (vm.count("version")) {
        line.command = eVersion;
        return line;
    }
    if (!vm.count("command")) {
        error = "no command given (list, info, update, check or backup)";
        return std::nullopt;
    }
    std::string command = vm["command"].as<std::string>();
    if (command == "list")
        line.command = eList;
    else if (command == "info")
        line.command = eInfo;
    else if (command == "update")
        line.command = eUpdate;
    else if (command == "check")
        line.command = eCheck;
    else if (command == "backup")
        line.command = eBackup;
    else {
        error = "unknown command: " + command;
        return std::nullopt;
    }
    // readFirmware must run before readChoice, whose --all check depends on allowOlder.
    if (!readFirmware(vm, line, error) || !readChoice(vm, line, error))
        return std::nullopt;
    // These two flags are checked only after the command is known, since each belongs to one
    // command.
    line.force = vm.count("force") != 0;
    line.noBackup = vm.count("no-backup") != 0;
    if (line.force && line.command != eBackup) {
        error = "--force goes with backup FILE";
        return std::nullopt;
    }
    if (line.noBackup && line.command != eUpdate) {
        error = "--no-backup goes with update";
        return std::nullopt;
    }
    // The simulation settings are applied last, only once every usage check above has passed.
    if (!SimulationOptions::apply(vm, line.simulate, line.simulation, error))
        return std::nullopt;
    return line;
}

// Scans the raw arguments without program_options, so it still answers when parse failed. The scan
// stops at "--", after which "--json" is an ordinary argument; only that exact word counts.
bool CommandLine::asksForJson(int argc, const char* const* argv) {
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i)
        if (std::string_view(argv[i]) == "--json")
            return true;
    return false;
}

// The sentences about signatures and about restoring a backup change with whether
// MakerPublicKeys::lines() is empty. The size limit comes from FirmwareFile::kMaxFileSize, and the
// option list comes from visibleOptions, the same source parse uses.
std::string CommandLine::helpText() {
    std::ostringstream out;
    out << "Usage: vq4-update [OPTIONS] list|info|update\n"
        << "       vq4-update [OPTIONS] update --all\n"
        << "       vq4-update [OPTIONS] check FILE\n"
        << "       vq4-update [OPTIONS] backup FILE\n\n"
        << "  list    list every connected controller: serial number, mode (runtime or dfu), "
           "installed revision, the revision this program would write, whether an update is "
           "available; by serial number, with a header line; none connected: no lines, exit 0\n"
        << "  info    show the controller's serial number, installed and newest revision\n"
        << "  update  update the controller to the newest revision (with --firmware FILE: to the "
           "file's); with --all every controller that needs it, one after another, and a "
           "summary line for each\n"
        << "  check   check a firmware file without a controller and show what it holds\n"
        << "  backup  save the firmware the controller runs to FILE (a .dfu file), if the "
           "controller can give it back\n\n"
        << visibleOptions() << "\n"
        << "With --json, update asks its question on stderr and reads the answer from a "
           "terminal; without one the answer is no: give --yes in scripts. The fields of the "
           "document are listed in the manual page vq4-update(1).\n\n"
        << SimulationOptions::faultList()
        << "\n\nFirmware image: " << FirmwareImage::builtIn().description()
        << "\n\nFirmware files: a .dfu file (the image followed by a DFU 1.1 suffix, which is "
           "checked and never sent) or a raw image, at most "
        << FirmwareFile::kMaxFileSize
        << " bytes. Its release comes from the image's information block, else from the "
           "suffix, else from --release.\n\n"
        << "Signatures: a firmware file signed by the maker has its minisign signature beside "
           "it (FILE.minisig), checked against the maker's public keys this program was built "
           "with. A signature that does not verify refuses the file (so does a FILE.minisig "
           "that is a symbolic link to nothing). "
        << (MakerPublicKeys::lines().empty()
                ? "This build has no maker keys: the origin of a file cannot be checked, and "
                  "signatures are not read."
                : "A real controller gets a file without a signature only with "
                  "--allow-unsigned.")
        << "\n\n"
        << "Backups: before an update, the firmware a controller that can give it back (DFU "
           "upload) runs is saved in "
        << "$XDG_STATE_HOME/vq4-updater/backups/SERIAL-X.Y.Z-CRC32.dfu, each firmware in a "
           "file of its own (none is ever replaced or removed). It is kept only when two reads "
           "agree and it passes the image checks; a backup that fails stops the update before "
           "anything is written (--no-backup updates without one). A controller that also "
           "stays on the bus after the download (manifestation tolerant) has what was written "
           "read back and compared. A backup "
           "restores with --firmware FILE update --allow-older"
        << (MakerPublicKeys::lines().empty()
                ? "."
                : "; a real controller also needs --allow-unsigned, as a backup is not signed "
                  "by the maker.")
        << "\n\n"
        << "LUMO_TIME_SCALE=F runs the waits of a simulated controller F times as long "
           "(0.01: seconds in hundredths); a real controller always gets them at full length.\n\n"
        << ExitCode::table();
    return out.str();
}

} // namespace Lumo::Cli
