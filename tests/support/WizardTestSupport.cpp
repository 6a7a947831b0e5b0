/*
 * Builds the updater configuration with fixed product fields and the caller's display name, and
 * makes a new wizard widget from it; each call makes a fresh configuration and a fresh widget.
 */
#include "support/WizardTestSupport.h"

namespace Lumo::WizardTesting {

FirmwareUpdaterConfig config(const std::string& displayName) {
    FirmwareUpdaterConfig c;
    c.productName = "Veltro Q4";
    c.productCode = "VQ4";
    c.applicationName = "VQ4 Updater";
    c.displayName = displayName;
    c.noticeText = "\xc2\xa9 Lumo";
    c.version = "3.16.0";
    // Four lines of credits, as the program has.
    c.contributors = {"One", "", "", ""};
    return c;
}

std::shared_ptr<UpdateWizardMainWidget> makeWizard(const std::string& displayName) {
    return std::make_shared<UpdateWizardMainWidget>(config(displayName));
}

} // namespace Lumo::WizardTesting
