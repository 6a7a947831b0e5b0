// vq4-updater: the desktop VELTRO Q4 updater.
#include "uia/application/RunApplication.h"
#include "update/ThirdPartyComponents.h"
#include "wizard/UpdaterOptions.h"
#include "wizard/VQ4UpdaterAppModule.h"

#include <cstdio>

namespace {

// The program's one application module; runApplication finds it.
Lumo::VQ4UpdaterAppModule g_module;

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = Lumo::UpdaterOptions::parse(argc, argv, error);
    // A usage error exits with code 2 before any library or window starts; help and version
    // likewise leave without touching the module.
    if (!options) {
        std::fprintf(stderr, "vq4-updater: %s\nTry 'vq4-updater --help'.\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(Lumo::UpdaterOptions::helpText().c_str(), stdout);
        return 0;
    }
    // --help wins over --version when both are given, because it is checked first.
    if (options->version) {
        std::fputs(Lumo::ThirdPartyComponents::versionText(Lumo::ThirdPartyComponents::eDesktop,
                                                           LUMO_VERSION)
                       .c_str(),
                   stdout);
        return 0;
    }
    // The options must reach the module before runApplication, which creates the application from
    // them.
    g_module.setOptions(*options);
    Lumo::UIA::runApplication();
    return g_module.exitCode();
}
