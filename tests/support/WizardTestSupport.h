#pragma once
// The update wizard as the program makes it, for the tests and benchmarks
// that need the real widget tree: its configuration with a display name of
// the test's choice.
#include "update/FirmwareUpdaterConfig.h"
#include "wizard/widgets/UpdateWizardMainWidget.h"

#include <memory>
#include <string>

namespace Lumo::WizardTesting {

inline constexpr const char* kDisplayName = "VELTRO Q4 UPDATER";

FirmwareUpdaterConfig config(const std::string& displayName = kDisplayName);
// The wizard made from config(displayName), not yet in a pane and without
// a logic.
std::shared_ptr<UpdateWizardMainWidget> makeWizard(const std::string& displayName = kDisplayName);

} // namespace Lumo::WizardTesting
