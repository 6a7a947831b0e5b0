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
    c.contributorsLine1 = "One";
    return c;
}

std::shared_ptr<UpdateWizardMainWidget> makeWizard(const std::string& displayName) {
    const FirmwareUpdaterConfig c = config(displayName);
    return std::make_shared<UpdateWizardMainWidget>(
        c, c.productCode, "", c.applicationName, c.displayName, c.noticeText, c.version,
        c.contributorsLine1, c.contributorsLine2, c.contributorsLine3, c.contributorsLine4,
        c.contributorsLine5);
}

} // namespace Lumo::WizardTesting
