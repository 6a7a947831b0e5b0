#pragma once
// The command-line options both front ends share for simulating the
// controller: --simulate[=REVISION[,REVISION...]] (a virtual controller
// running REVISION, 0.2.6 by default; a list, or the option repeated,
// connects one per revision in the order given, each with its own serial
// number and port) and --fault=NAME[@N], repeatable, which only goes with
// --simulate: plain, it applies to every simulated controller; with @N only
// to the N-th (from 1, in the order of the revisions).
#include "hl/driver/virtual/VirtualControllerSettings.h"

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/positional_options.hpp>
#include <boost/program_options/variables_map.hpp>
#include <string>
#include <vector>

namespace Lumo {

class SimulationOptions {
public:
    static constexpr const char* kDefaultRevision = "0.2.6";
    static constexpr std::size_t kMaxControllers = 8;

    // Adds --simulate and --fault to a program's options.
    static void describe(boost::program_options::options_description& options);
    // Reads a front end's command line into vm: the arguments after the
    // program name, with a bare "--simulate" made "--simulate=0.2.6" (its
    // value is never taken from the next word, so "--simulate info"
    // simulates and runs info). False and the parser's message on a bad one.
    static bool read(int argc, const char* const* argv,
                     const boost::program_options::options_description& options,
                     const boost::program_options::positional_options_description& positional,
                     boost::program_options::variables_map& vm, std::string& error);
    // Whether the options ask for a simulation, and its settings; false and
    // the reason for a bad revision or fault, or a fault without --simulate.
    static bool apply(const boost::program_options::variables_map& options, bool& simulate,
                      std::vector<Lhl2::VirtualControllerSettings>& controllers,
                      std::string& error);
    // "Faults: refuse-detach, no-reappearance, ..." for help texts.
    static std::string faultList();
};

} // namespace Lumo
