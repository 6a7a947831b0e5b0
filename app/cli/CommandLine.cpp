#include "CommandLine.h"

#include "ExitCode.h"
#include "FirmwareImage.h"
#include "VirtualControllerSetup.h"

#include <boost/program_options.hpp>
#include <sstream>

namespace Lumo::Cli {
namespace po = boost::program_options;

namespace {

po::options_description visibleOptions() {
    po::options_description o("Options");
    o.add_options()("help,h", "show this help and exit")("version", "show the version and exit")(
        "yes,y", "update without asking first")(
        "simulate", po::value<std::string>()->value_name("[=REVISION]"),
        "use a virtual controller running REVISION (default 0.2.6) instead of USB")(
        "fault", po::value<std::vector<std::string>>()->composing(),
        "a fault of the virtual controller (repeatable)");
    return o;
}

// A bare "--simulate" means the default revision; its value is never taken
// from the next word, so "--simulate info" runs info on 0.2.6.
std::vector<std::string> withDefaults(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        args.push_back(a == "--simulate" ? "--simulate=0.2.6" : a);
    }
    return args;
}

bool applySimulation(const po::variables_map& vm, CommandLine& line, std::string& error) {
    if (!vm.count("simulate")) {
        if (vm.count("fault")) {
            error = "--fault needs --simulate";
            return false;
        }
        return true;
    }
    line.simulate = true;
    auto release = VirtualControllerSetup::parseRevision(vm["simulate"].as<std::string>());
    if (!release) {
        error = "--simulate takes a revision like 0.2.6";
        return false;
    }
    line.simulation.releaseNumber = *release;
    if (vm.count("fault")) {
        for (const std::string& f : vm["fault"].as<std::vector<std::string>>()) {
            if (!VirtualControllerSetup::applyFault(f, line.simulation)) {
                error = "unknown fault: " + f;
                return false;
            }
        }
    }
    return true;
}

} // namespace

std::optional<CommandLine> CommandLine::parse(int argc, const char* const* argv,
                                              std::string& error) {
    po::options_description all = visibleOptions();
    all.add_options()("command", po::value<std::string>());
    po::positional_options_description positional;
    positional.add("command", 1);
    po::variables_map vm;
    try {
        po::store(po::command_line_parser(withDefaults(argc, argv))
                      .options(all)
                      .positional(positional)
                      .run(),
                  vm);
        po::notify(vm);
    } catch (const po::error& e) {
        error = e.what();
        return std::nullopt;
    }
    CommandLine line;
    line.yes = vm.count("yes") != 0;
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
    if (!applySimulation(vm, line, error))
        return std::nullopt;
    return line;
}

std::string CommandLine::helpText() {
    std::ostringstream out;
    out << "Usage: vq4-update [OPTIONS] info|update\n\n"
        << "  info    show the controller's serial number, installed and newest revision\n"
        << "  update  update the controller to the newest revision\n\n"
        << visibleOptions() << "\nFaults: ";
    const auto names = VirtualControllerSetup::faultNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        out << (i ? ", " : "") << names[i];
    out << "\n\nFirmware image: " << FirmwareImage::builtIn().description()
        << "\n\nLUMO_TIME_SCALE=F runs the waits of a simulated controller F times as long "
           "(0.01: seconds in hundredths); a real controller always gets them at full length.\n\n"
        << ExitCode::table();
    return out.str();
}

} // namespace Lumo::Cli
