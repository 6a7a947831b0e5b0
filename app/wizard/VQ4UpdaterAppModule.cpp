#include "wizard/VQ4UpdaterAppModule.h"

#include "drivers/RealDrivers.h"
#include "drivers/VirtualControllerSetup.h"
#include "gp/Init_GP.h"
#include "gp/Utf.h"
#include "lwl/DiagnosticListeners.h"
#include "lwl/Init_Lwl.h"
#include "lwl/ToolkitSettings.h"
#include "uia/application/FileVersion.h"
#include "uia/application/Init_UIA.h"
#include "uia/window/DisplayLoss.h"
#include "update/FirmwareBackup.h"
#include "update/VQ4UpdaterUpgradeLogic.h"
#include "wizard/FirmwareUpdaterApp.h"
#include "wizard/SkinSetting.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Lumo {
namespace {

// The wizard takes no typed text, so the X input method that SDL's video
// opens at start-up needs no compose table: reading the system's (thousands
// of lines, for a UTF-8 locale) took a third of the time to the first frame.
// XCOMPOSEFILE points it at an empty one while the video starts and is
// restored at once, so nothing the program starts later inherits it.
bool startUserInterfaceWithoutComposeTable() {
    const char* set = std::getenv("XCOMPOSEFILE");
    const std::string previous = set ? set : "";
    setenv("XCOMPOSEFILE", "/dev/null", 1);
    const bool started = UIA::Init_UIA();
    if (set)
        setenv("XCOMPOSEFILE", previous.c_str(), 1);
    else
        unsetenv("XCOMPOSEFILE");
    return started;
}

// The window is an X11 one (through XWayland in a Wayland session), so
// DISPLAY decides; SDL's own error for a missing display names whichever
// video driver it tried last.
std::string noDisplayReason() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "DISPLAY is not set";
    return std::string("the display \"") + display + "\" cannot be opened: " + SDL_GetError();
}

// A skin's names reach the message as the skin wrote them: control
// characters in them are shown, not sent to the terminal.
void writeDiagnostic(std::string text) {
    std::fprintf(stderr, "vq4-updater: %s\n", GP::Utf::escapeControls(text).c_str());
}

} // namespace

VQ4UpdaterAppModule::VQ4UpdaterAppModule() = default;

VQ4UpdaterAppModule::~VQ4UpdaterAppModule() {
    // The application goes first (AppModule's destructor would release it
    // after these members): it borrows the record.
    releaseApplication();
    UIA::DisplayLoss::setBeforeEnd({});
    destroyParts();
}

std::string VQ4UpdaterAppModule::instanceKey(const std::string& configured) {
    const char* key = std::getenv("VQ4_INSTANCE_KEY");
    return key && *key ? std::string(key) : configured;
}

bool VQ4UpdaterAppModule::createApplication() {
    if (!startLibraries())
        return false;
    makeLogic();
    makeConfig();
    auto* app = new FirmwareUpdaterApp(*m_config, *m_logic, m_options);
    const bool initialised = attachApplication(app);
    if (!initialised)
        m_exitCode = app->exitCode();
    return initialised;
}

bool VQ4UpdaterAppModule::startLibraries() {
    // The results of the library start-ups are not checked, except the one
    // that decides whether there is a window at all.
    GP::Init_GP(kApplicationCode, kApplicationName);
    m_uiaStarted = startUserInterfaceWithoutComposeTable();
    if (!m_uiaStarted) {
        std::fprintf(stderr,
                     "vq4-updater: there is no display to show the window on (%s).\n"
                     "To update the controller from a terminal, use vq4-update "
                     "(vq4-update --help).\n",
                     noDisplayReason().c_str());
        m_exitCode = 1;
        return false;
    }
    m_lwlStarted = Lwl::Init_Lwl();
    m_diagnostics = Lwl::DiagnosticListeners::add(&writeDiagnostic);
    Lwl::ToolkitSettings::setSkin(SkinSetting::forOptions(m_options));
    return true;
}

void VQ4UpdaterAppModule::makeLogic() {
    m_logic.reset();
    if (m_options.simulate)
        m_simulation = std::make_unique<VirtualControllerSetup>(m_options.simulation);
    else
        m_drivers = std::make_unique<RealDrivers>();
    m_logic = std::make_unique<VQ4UpdaterUpgradeLogic>();
    // The firmware a controller that can give it back runs now is kept
    // before an update replaces it.
    m_logic->setBackupFolder(FirmwareBackup::defaultFolder());
    // With the display gone the window cannot say that the update is being
    // finished: the logic says so on stderr.
    UIA::DisplayLoss::setBeforeEnd([] { VQ4UpdaterUpgradeLogic::finishTransfersBeforeTheEnd(); });
}

void VQ4UpdaterAppModule::makeConfig() {
    auto config = std::make_unique<FirmwareUpdaterConfig>(FirmwareUpdaterConfig::forVQ4());
    std::string version;
    if (!UIA::getFileVersion(version))
        version = kDefaultVersion;
    config->version = FirmwareUpdaterConfig::versionWithFirmware(version);
    config->instanceKey = instanceKey(config->instanceKey);
    m_config = std::move(config);
}

void VQ4UpdaterAppModule::destroyApplication(bool /*created*/) {
    if (auto* app = dynamic_cast<FirmwareUpdaterApp*>(application()); app && app->exitCode())
        m_exitCode = app->exitCode();
    releaseApplication();
    UIA::DisplayLoss::setBeforeEnd({});
    destroyParts();
    if (m_lwlStarted)
        Lwl::Exit_Lwl();
    m_lwlStarted = false;
    if (m_diagnostics)
        Lwl::DiagnosticListeners::remove(m_diagnostics);
    m_diagnostics = 0;
    if (m_uiaStarted)
        UIA::Exit_UIA();
    m_uiaStarted = false;
    if (GP::isInitialised_GP())
        GP::Exit_GP();
}

// The record, then the logic (whose destructor waits for a worker that still
// downloads), then what it found controllers through.
void VQ4UpdaterAppModule::destroyParts() {
    m_config.reset();
    m_logic.reset();
    m_simulation.reset();
    m_drivers.reset();
}

} // namespace Lumo
