#pragma once
// The command line of vq4-updater: a firmware file to update with (FILE, or
// --firmware FILE), the simulation options it shares with vq4-update
// (SimulationOptions), --screenshot FILE with
// --exit-after-screenshot, --skin DIR, --help and --version, and two
// options for tests and the README's pictures: --screenshot-screen NAME
// (wait for that screen before the screenshot) and --state-file FILE (the
// wizard's widget state, rewritten after each change).
#include "hl/driver/virtual/VirtualControllerSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Lumo {

struct UpdaterOptions {
    bool help = false;
    bool version = false;
    // The firmware file to update with instead of the built-in image, as
    // given (FILE or --firmware FILE); empty: the built-in image.
    std::string firmwareFile;
    bool simulate = false;
    std::vector<Lhl2::VirtualControllerSettings> simulation;
    std::string screenshot;
    bool exitAfterScreenshot = false;
    // A screen name of the wizard (UpdateWizardMainWidget::screenName),
    // "About" or "Question"; empty: the first settled screen.
    std::string screenshotScreen;
    std::string stateFile;
    // The skin folder named with --skin; empty: the default place
    // (SkinSetting).
    std::string skin;
    // --scale N: the window's whole scale (1 to 3); 0 when not given
    // (WindowScaleChoice then asks the environment and the X server).
    std::int32_t scale = 0;

    // On a usage error returns nothing and sets error.
    static std::optional<UpdaterOptions> parse(int argc, const char* const* argv,
                                               std::string& error);
    static std::string helpText();
};

} // namespace Lumo
