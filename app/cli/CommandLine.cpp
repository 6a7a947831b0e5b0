#include "CommandLine.h"

#include "ExitCode.h"
#include "FirmwareImage.h"
#include "SimulationOptions.h"

#include <boost/program_options.hpp>
#include <sstream>

namespace Lumo::Cli {
namespace po = boost::program_options;

namespace {

po::options_description visibleOptions() {
    po::options_description o("Options");
    o.add_options()("help,h", "show this help and exit")("version", "show the version and exit")(
        "yes,y", "update without asking first")(
        "serial", po::value<std::string>()->value_name("SERIAL"),
        "the controller with this serial number (needed when several are connected)");
    SimulationOptions::describe(o);
    return o;
}

} // namespace

std::optional<CommandLine> CommandLine::parse(int argc, const char* const* argv,
                                              std::string& error) {
    po::options_description all = visibleOptions();
    all.add_options()("command", po::value<std::string>());
    po::positional_options_description positional;
    positional.add("command", 1);
    po::variables_map vm;
    if (!SimulationOptions::read(argc, argv, all, positional, vm, error))
        return std::nullopt;
    CommandLine line;
    line.yes = vm.count("yes") != 0;
    if (vm.count("serial")) {
        line.serial = vm["serial"].as<std::string>();
        if (line.serial.empty()) {
            error = "--serial needs a serial number";
            return std::nullopt;
        }
    }
    if (vm.count("help"))
        return line;
    if (vm.count("version")) {
        line.command = eVersion;
        return line;
    }
    if (!vm.count("command")) {
        error = "no command given (info or update)";
        return std::nullopt;
    }
    std::string command = vm["command"].as<std::string>();
    if (command == "info")
        line.command = eInfo;
    else if (command == "update")
        line.command = eUpdate;
    else {
        error = "unknown command: " + command;
        return std::nullopt;
    }
    if (!SimulationOptions::apply(vm, line.simulate, line.simulation, error))
        return std::nullopt;
    return line;
}

std::string CommandLine::helpText() {
    std::ostringstream out;
    out << "Usage: vq4-update [OPTIONS] info|update\n\n"
        << "  info    show the controller's serial number, installed and newest revision\n"
        << "  update  update the controller to the newest revision\n\n"
        << visibleOptions() << "\n"
        << SimulationOptions::faultList()
        << "\n\nFirmware image: " << FirmwareImage::builtIn().description()
        << "\n\nLUMO_TIME_SCALE=F runs the waits of a simulated controller F times as long "
           "(0.01: seconds in hundredths); a real controller always gets them at full length.\n\n"
        << ExitCode::table();
    return out.str();
}

} // namespace Lumo::Cli
