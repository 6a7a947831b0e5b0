/*
 * Turns the command line into UpdaterOptions with boost::program_options and writes the help text
 * from the same option descriptions. parse joins the visible and test groups with a hidden
 * positional argument, lets SimulationOptions read the line, copies the values out and then checks
 * them in a fixed order, returning std::nullopt with a message in error at the first problem.
 * helpText prints both groups, so the help lists the named options that parse accepts.
 */
#include "wizard/UpdaterOptions.h"

#include "drivers/SimulationOptions.h"
#include "firmware/FirmwareFile.h"
#include "firmware/FirmwareImage.h"
#include "firmware/MakerPublicKeys.h"
#include "wizard/WindowScaleChoice.h"
#include "wizard/widgets/UpdateWizardMainWidget.h"

#include <boost/program_options.hpp>
#include <sstream>

namespace Lumo {
namespace po = boost::program_options;

namespace {

// "A, B, ..., About or Question": the names --screenshot-screen takes.
std::string screenList() {
    // With screen names X and Y the loop gives "X, Y, ", the erase drops the last ", ", and the
    // return adds the About and Question names; the erase relies on kScreenNames holding at least
    // one name.
    std::string list;
    for (const char* screen : UpdateWizardMainWidget::kScreenNames)
        list += std::string(screen) + ", ";
    list.erase(list.size() - 2);
    return list + ", " + UpdateWizardMainWidget::kAboutScreenName + " or " +
           UpdateWizardMainWidget::kQuestionScreenName;
}

po::options_description visibleOptions() {
    po::options_description o("Options");
    o.add_options()("help,h", "show this help and exit")("version", "show the version and exit")(
        "firmware", po::value<std::string>()->value_name("FILE"),
        "update with the firmware in FILE (a .dfu file or a raw image) instead of the built-in "
        "image; FILE alone does the same")(
        "screenshot", po::value<std::string>()->value_name("FILE"),
        "write the window's picture to FILE (PNG) once the screen has settled; a start with "
        "--screenshot runs on its own, beside an updater window that is already open")(
        "exit-after-screenshot", "quit once the screenshot is written")(
        "skin", po::value<std::string>()->value_name("DIR"),
        "take the stylesheet, pictures and fonts from the skin in DIR (its folders "
        "stylesheets, pictures and fonts) instead of the built-in look; without it, from "
        "$XDG_DATA_HOME/vq4-updater/skin (~/.local/share/vq4-updater/skin) when that exists")(
        "scale", po::value<std::string>()->value_name("N"),
        "draw the window N times as large (1, 2 or 3); without it, GDK_SCALE says, else the X "
        "server's DPI (Xft.dpi, else the screen's size): 2 from 144 DPI, 3 from 240 DPI");
    // describe gets this same group, so what it adds is both listed in the help and parsed.
    SimulationOptions::describe(o);
    return o;
}

po::options_description testOptions() {
    po::options_description o("For tests and documentation");
    // screenList is read here so the help names the same screens knownScreen accepts.
    o.add_options()(
        "screenshot-screen", po::value<std::string>()->value_name("NAME"),
        ("take the screenshot once the wizard shows that screen (" + screenList() + ")").c_str())(
        "state-file", po::value<std::string>()->value_name("FILE"),
        "rewrite FILE with the wizard's widget state after each change");
    return o;
}

// Accepts exactly the names screenList prints, compared case-sensitively.
bool knownScreen(const std::string& name) {
    for (const char* screen : UpdateWizardMainWidget::kScreenNames)
        if (name == screen)
            return true;
    return name == UpdateWizardMainWidget::kAboutScreenName ||
           name == UpdateWizardMainWidget::kQuestionScreenName;
}

// The firmware file from FILE or --firmware FILE, given once.
bool readFirmwareFile(const po::variables_map& vm, std::string& file, std::string& error) {
    std::vector<std::string> files;
    if (vm.count("argument"))
        files = vm["argument"].as<std::vector<std::string>>();
    // An empty --firmware gets its own message before the generic empty-name check below.
    if (vm.count("firmware")) {
        if (vm["firmware"].as<std::string>().empty()) {
            error = "--firmware needs a file";
            return false;
        }
        // --firmware goes first, so "a.dfu --firmware b.dfu" gives {b.dfu, a.dfu}, two files, and
        // is refused.
        files.insert(files.begin(), vm["firmware"].as<std::string>());
    }
    // Two positional files end here too, as does FILE together with --firmware.
    if (files.size() > 1) {
        error = "give one firmware file: FILE or --firmware FILE";
        return false;
    }
    if (!files.empty() && files.front().empty()) {
        error = "the firmware file's name is empty";
        return false;
    }
    // Empty when no file was given.
    file = files.empty() ? std::string() : files.front();
    return true;
}

} // namespace

std::optional<UpdaterOptions> UpdaterOptions::parse(int argc, const char* const* argv,
                                                    std::string& error) {
    po::options_description all = visibleOptions();
    all.add(testOptions());
    // FILE: the firmware file, as with --firmware FILE.
    all.add_options()("argument", po::value<std::vector<std::string>>());
    po::positional_options_description positional;
    // -1 sends every positional word to argument, so a second FILE reaches the count check in
    // readFirmwareFile instead of failing in the parser.
    positional.add("argument", -1);
    po::variables_map vm;
    if (!SimulationOptions::read(argc, argv, all, positional, vm, error))
        return std::nullopt;
    // Fields not set below keep UpdaterOptions' defaults.
    UpdaterOptions options;
    options.help = vm.count("help") != 0;
    options.version = vm.count("version") != 0;
    // Help and version return before any check, so "--help --scale 9" still shows the help.
    if (options.help || options.version)
        return options;
    if (!readFirmwareFile(vm, options.firmwareFile, error))
        return std::nullopt;
    if (vm.count("screenshot"))
        options.screenshot = vm["screenshot"].as<std::string>();
    options.exitAfterScreenshot = vm.count("exit-after-screenshot") != 0;
    if (vm.count("screenshot-screen"))
        options.screenshotScreen = vm["screenshot-screen"].as<std::string>();
    if (vm.count("state-file"))
        options.stateFile = vm["state-file"].as<std::string>();
    if (vm.count("skin"))
        options.skin = vm["skin"].as<std::string>();
    // vm.count tells a given but empty --skin from an absent one; the empty one is refused.
    if (vm.count("skin") && options.skin.empty()) {
        error = "--skin needs a folder";
        return std::nullopt;
    }
    if (vm.count("scale")) {
        // Read as text and checked by WindowScaleChoice rather than converted by boost, so a bad
        // value gets the message below.
        const std::string text = vm["scale"].as<std::string>();
        const std::optional<std::int32_t> scale = WindowScaleChoice::parseOption(text);
        // The message repeats the rejected text as typed.
        if (!scale) {
            error = "--scale takes 1, 2 or 3, not " + text;
            return std::nullopt;
        }
        options.scale = *scale;
    }
    // Screenshot-only options without --screenshot are refused rather than ignored.
    if (options.screenshot.empty() &&
        (options.exitAfterScreenshot || !options.screenshotScreen.empty())) {
        error = "--exit-after-screenshot and --screenshot-screen go with --screenshot FILE";
        return std::nullopt;
    }
    // Checked after the pairing rule, so a bad name without --screenshot reports the pairing
    // error.
    if (!options.screenshotScreen.empty() && !knownScreen(options.screenshotScreen)) {
        error = "unknown screen: " + options.screenshotScreen;
        return std::nullopt;
    }
    // Simulation options are applied last, so any earlier error is the one reported.
    if (!SimulationOptions::apply(vm, options.simulate, options.simulation, error))
        return std::nullopt;
    return options;
}

// The option lists come from visibleOptions and testOptions, so the hidden argument never appears.
std::string UpdaterOptions::helpText() {
    std::ostringstream out;
    // The signature paragraph depends on whether this build has any maker key lines, picked each
    // time the text is built.
    out << "Usage: vq4-updater [OPTIONS] [FILE]\n\n"
        << "The VELTRO Q4 updater: a window that finds the controller on USB, shows its serial\n"
        << "number and firmware revision and updates it with the firmware it carries, or with\n"
        << "the firmware in FILE.\n\n"
        << visibleOptions() << "\n"
        << testOptions() << "\n"
        << SimulationOptions::faultList()
        << "\n\nFirmware image: " << FirmwareImage::builtIn().description()
        << "\n\nFirmware files: a .dfu file (the image followed by a DFU 1.1 suffix, which is "
           "checked and never sent) or a raw image, at most "
        << FirmwareFile::kMaxFileSize
        << " bytes, whose release comes from the image's information block or the suffix. "
           "While the window is open, a file is also taken when it is dropped onto the window "
           "or given to a second start (vq4-updater FILE), unless an update runs. A file whose "
           "release is not newer than the controller's is not offered.\n\n"
        << "Signatures: a firmware file signed by the maker has its minisign signature beside "
           "it (FILE.minisig), and the window says where a file comes from. "
        << (MakerPublicKeys::lines().empty()
                ? "This build has no maker keys: a file's origin cannot be checked, signatures "
                  "are not read, and a file that passes its other checks is written."
                : "This build has the maker's keys: a signature that does not verify (another "
                  "key, a changed file) refuses the file, and a file without the maker's "
                  "signature is never written to a real controller; the window says why. The "
                  "simulated controller takes a file without a signature.")
        << "\n\n"
           "LUMO_TIME_SCALE=F runs the waits of a simulated controller F times as long "
           "(0.01: seconds in hundredths); a real controller always gets them at full length.\n\n"
        << "Without a display, update from a terminal with vq4-update (vq4-update --help).\n";
    return out.str();
}

} // namespace Lumo
