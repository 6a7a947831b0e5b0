#pragma once
// The updater's application module, the program's one AppModule: it starts
// the foundation, the user-interface layer and the widget toolkit, connects
// the controller's drivers (or a virtual controller with --simulate),
// creates the update logic and the product record, and
// creates and attaches the FirmwareUpdaterApp on them. After the loop it takes
// everything down again in the reverse order.
//
// The toolkit's messages (a skin that is refused, a file a skin lacks or
// may not use, an error in a skin's stylesheet) go to standard error, so
// that whoever made the skin, or wonders about the look, can read why.
#include "gp/AppIdentity.h"
#include "uia/application/AppModule.h"
#include "update/FirmwareUpdaterConfig.h"
#include "wizard/UpdaterOptions.h"

#include <memory>

namespace Lumo {

class RealDrivers;
class VirtualControllerSetup;
class VQ4UpdaterUpgradeLogic;

class VQ4UpdaterAppModule : public UIA::AppModule {
public:
    static constexpr std::uint32_t kApplicationCode = GP::makeFourCC("ZR7K");
    static constexpr const char* kApplicationName = "VELTRO Q4 UPDATER";
    static constexpr const char* kDefaultVersion = "3.16.0";

    VQ4UpdaterAppModule();
    ~VQ4UpdaterAppModule() override;

    // Before runApplication: what the command line asked for.
    void setOptions(UpdaterOptions options) { m_options = std::move(options); }

    bool createApplication() override;
    void destroyApplication(bool created) override;

    // The process's exit code after runApplication: 0, or 1 when there was
    // no display, no window or no screenshot.
    int exitCode() const { return m_exitCode; }

    // The instance key: the record's, unless VQ4_INSTANCE_KEY replaces it
    // (for tests that run several programs side by side).
    static std::string instanceKey(const std::string& configured);

private:
    // The foundation, the user-interface layer (false without a display,
    // which is then said on stderr) and the toolkit with its skin.
    bool startLibraries();
    // The drivers (virtual or real) and the update logic over them.
    void makeLogic();
    void makeConfig();
    void destroyParts();

    std::unique_ptr<VQ4UpdaterUpgradeLogic> m_logic;
    std::unique_ptr<FirmwareUpdaterConfig> m_config;
    // What the logic finds controllers through; made before it and taken
    // away after it.
    std::unique_ptr<VirtualControllerSetup> m_simulation;
    std::unique_ptr<RealDrivers> m_drivers;
    UpdaterOptions m_options;
    bool m_uiaStarted = false;
    bool m_lwlStarted = false;
    // The toolkit's diagnostic listener that writes to standard error.
    int m_diagnostics = 0;
    int m_exitCode = 0;
};

} // namespace Lumo
