/*
 * Handles the --simulate and --fault options with Boost.Program_options. describe adds the
 * options, read parses the arguments, and apply turns the parsed values into settings for each
 * virtual controller. read must run first, since apply reads the variables_map it filled. Faults
 * given together apply to every controller in the list.
 */
#include "SimulationOptions.h"

#include "VirtualControllerSetup.h"

#include <boost/program_options/parsers.hpp>
#include <sstream>

namespace Lumo {

namespace po = boost::program_options;

void SimulationOptions::describe(po::options_description& options) {
    // --simulate takes a string value. A bare --simulate gets its value from the rewrite in read,
    // not from an implicit value here.
    options.add_options()(
        "simulate", po::value<std::string>()->value_name("[=REVISION,...]"),
        "use a virtual controller running REVISION (default 0.2.6) instead of USB; a list "
        "connects several")("fault",
                            po::value<std::vector<std::string>>()->composing()->value_name("NAME"),
                            "a fault or behaviour of the virtual controller (repeatable)");
}

bool SimulationOptions::read(int argc, const char* const* argv,
                             const po::options_description& options,
                             const po::positional_options_description& positional,
                             po::variables_map& vm, std::string& error) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Only the exact argument "--simulate" is rewritten, to "--simulate=" followed by
        // kDefaultRevision. Forms like "--simulate=0.2.7" pass unchanged, and argv[0] is skipped.
        args.push_back(a == "--simulate" ? std::string("--simulate=") + kDefaultRevision : a);
    }
    try {
        // Parse errors come back as text through error instead of as an exception.
        po::store(po::command_line_parser(args).options(options).positional(positional).run(), vm);
        po::notify(vm);
    } catch (const po::error& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool SimulationOptions::apply(const po::variables_map& vm, bool& simulate,
                              std::vector<Lhl2::VirtualControllerSettings>& controllers,
                              std::string& error) {
    // Emptied first, so that after success the vector holds only this call's controllers.
    controllers.clear();
    simulate = vm.count("simulate") != 0;
    if (!simulate) {
        if (vm.count("fault")) {
            error = "--fault needs --simulate";
            return false;
        }
        return true;
    }
    Lhl2::VirtualControllerSettings settings;
    if (vm.count("fault")) {
        // All faults go into one settings object, which every controller below starts from.
        for (const std::string& f : vm["fault"].as<std::vector<std::string>>()) {
            if (!VirtualControllerSetup::applyFault(f, settings)) {
                error = "unknown fault: " + f;
                return false;
            }
        }
    }
    std::istringstream revisions(vm["simulate"].as<std::string>());
    for (std::string revision; std::getline(revisions, revision, ',');) {
        auto release = VirtualControllerSetup::parseRevision(revision);
        // For example, "0.2.6,0.2.7" gives two controllers, built by nth from the shared settings
        // at indexes 0 and 1, with releases 0x0026 and 0x0027. A bad entry, or one past
        // kMaxControllers, is refused.
        if (!release || controllers.size() == kMaxControllers) {
            error = "--simulate takes a revision like 0.2.6, or up to 8 separated by commas";
            return false;
        }
        controllers.push_back(VirtualControllerSetup::nth(settings, controllers.size()));
        controllers.back().releaseNumber = *release;
    }
    // An empty value yields no entries from getline and is refused here.
    if (controllers.empty()) {
        error = "--simulate takes a revision like 0.2.6, or up to 8 separated by commas";
        return false;
    }
    return true;
}

std::string SimulationOptions::faultList() {
    std::string text = "Faults: ";
    const auto names = VirtualControllerSetup::faultNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i ? ", " : "") + names[i];
    return text;
}

} // namespace Lumo
