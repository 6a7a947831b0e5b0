/*
 * Turns the --simulate and --fault options into settings for virtual controllers. describe
 * declares the options, read parses a command line into a variables map, and apply checks the map
 * and builds one settings object per revision. Faults without @N go into a shared base first, and
 * each controller is derived from that base with VirtualControllerSetup::nth. Each controller's
 * own @N faults are then applied on top. Every step stops at the first problem and leaves its
 * message in error.
 */
#include "drivers/SimulationOptions.h"

#include "drivers/VirtualControllerSetup.h"

#include <boost/program_options/parsers.hpp>
#include <sstream>

namespace Lumo {

namespace po = boost::program_options;

void SimulationOptions::describe(po::options_description& options) {
    options.add_options()(
        "simulate",
        po::value<std::vector<std::string>>()->composing()->value_name("[=REVISION,...]"),
        "use a virtual controller running REVISION (default 0.2.6) instead of USB; a list, or "
        "the option repeated, connects several")(
        "fault", po::value<std::vector<std::string>>()->composing()->value_name("NAME[@N]"),
        "a fault or behaviour of every virtual controller, or with @N of the N-th only "
        "(repeatable)");
}

bool SimulationOptions::read(int argc, const char* const* argv,
                             const po::options_description& options,
                             const po::positional_options_description& positional,
                             po::variables_map& vm, std::string& error) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A bare --simulate is rewritten to carry the default revision, so the parser never takes
        // the next word as its value. A form like --simulate=0.2.7 passes unchanged.
        args.push_back(a == "--simulate" ? std::string("--simulate=") + kDefaultRevision : a);
    }
    try {
        po::store(po::command_line_parser(args).options(options).positional(positional).run(), vm);
        po::notify(vm);
    } catch (const po::error& e) {
        error = e.what();
        return false;
    }
    return true;
}

namespace {

constexpr const char* kRevisionsError =
    "--simulate takes a revision like 0.2.6, or up to 8 separated by commas or in repeated "
    "--simulate options";

// The revisions of every --simulate option, in order.
bool readRevisions(const po::variables_map& vm, std::vector<std::uint16_t>& releases,
                   std::string& error) {
    for (const std::string& list : vm["simulate"].as<std::vector<std::string>>()) {
        std::istringstream revisions(list);
        // Each --simulate value is split at commas: "0.2.6,0.2.7" gives two revisions, while an
        // empty piece, as in "0.2.6,,0.2.7", fails parseRevision.
        for (std::string revision; std::getline(revisions, revision, ',');) {
            auto release = VirtualControllerSetup::parseRevision(revision);
            // A ninth revision is refused before it is added, so at most kMaxControllers are ever
            // kept.
            if (!release || releases.size() == SimulationOptions::kMaxControllers) {
                error = kRevisionsError;
                return false;
            }
            releases.push_back(*release);
        }
    }
    // Reached when every value held nothing, as with "--simulate=" and no revision after it.
    if (releases.empty()) {
        error = kRevisionsError;
        return false;
    }
    return true;
}

// One --fault option: the fault, and the controller it names (0: every one).
struct tFaultOption {
    std::string fault;
    std::size_t controller = 0;
};

bool readFault(const std::string& option, std::size_t controllers, tFaultOption& out,
               std::string& error) {
    // rfind takes the last @, so "a@b@2" gives the fault "a@b" for controller 2. Without any @,
    // npos makes substr keep the whole option, and controller stays 0.
    const std::size_t at = option.rfind('@');
    out.fault = option.substr(0, at);
    if (at == std::string::npos)
        return true;
    const std::string n = option.substr(at + 1);
    // Allows one or two digits and no zero: "@3" names the third controller, while "@", "@0", "@x"
    // and "@100" are refused. The length limit also keeps stoul well within range.
    if (n.empty() || n.size() > 2 || n.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(n) == 0) {
        error = "--fault=" + option +
                ": after @ comes the number of a simulated controller, "
                "from 1 (--fault=NAME@2)";
        return false;
    }
    out.controller = std::stoul(n);
    // With two revisions, "@3" is refused here, and the message states how many controllers there
    // are.
    if (out.controller > controllers) {
        error =
            "--fault=" + option + ": there " +
            (controllers == 1 ? std::string("is 1 simulated controller")
                              : "are " + std::to_string(controllers) + " simulated controllers");
        return false;
    }
    return true;
}

} // namespace

bool SimulationOptions::apply(const po::variables_map& vm, bool& simulate,
                              std::vector<Lhl2::VirtualControllerSettings>& controllers,
                              std::string& error) {
    controllers.clear();
    // simulate is set even when a later check fails. controllers was emptied first, so nothing
    // from an earlier call is left in it.
    simulate = vm.count("simulate") != 0;
    if (!simulate) {
        if (vm.count("fault")) {
            error = "--fault needs --simulate";
            return false;
        }
        return true;
    }
    std::vector<std::uint16_t> releases;
    if (!readRevisions(vm, releases, error))
        return false;
    std::vector<tFaultOption> faults;
    if (vm.count("fault")) {
        for (const std::string& f : vm["fault"].as<std::vector<std::string>>()) {
            faults.emplace_back();
            // Only the controller numbers are checked against the count of revisions here. Unknown
            // fault names are found only when they are applied below.
            if (!readFault(f, releases.size(), faults.back(), error))
                return false;
        }
    }
    // Faults for every controller first: they shape the settings each one
    // is counted from; then each one's own, in the order given.
    Lhl2::VirtualControllerSettings settings;
    for (const tFaultOption& f : faults) {
        // applyFault is the only check of a fault's name and value, so an unknown shared fault
        // fails before any controller is made.
        if (f.controller == 0 && !VirtualControllerSetup::applyFault(f.fault, settings)) {
            error = "unknown fault: " + f.fault;
            return false;
        }
    }
    for (std::size_t n = 0; n < releases.size(); ++n) {
        // nth gives controller n its serial number and port from the shared settings, and its
        // release is then taken from the n-th revision given.
        controllers.push_back(VirtualControllerSetup::nth(settings, n));
        controllers.back().releaseNumber = releases[n];
        // Faults are scanned in command-line order, so when two @N faults set the same field of
        // one controller, the later value stays.
        for (const tFaultOption& f : faults) {
            if (f.controller == n + 1 &&
                !VirtualControllerSetup::applyFault(f.fault, controllers.back())) {
                error = "unknown fault: " + f.fault;
                return false;
            }
        }
    }
    return true;
}

std::string SimulationOptions::faultList() {
    // Joins the table's names with commas; a fault that takes a value appears as NAME=PLACEHOLDER.
    std::string text = "Faults: ";
    const auto names = VirtualControllerSetup::faultNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i ? ", " : "") + names[i];
    return text;
}

} // namespace Lumo
