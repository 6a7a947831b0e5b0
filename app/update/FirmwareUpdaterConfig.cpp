#include "update/FirmwareUpdaterConfig.h"

#include "firmware/FirmwareImage.h"
#include "update/IUpdateLogic.h"
#include "update/ThirdPartyComponents.h"

namespace Lumo {

FirmwareUpdaterConfig FirmwareUpdaterConfig::forVQ4() {
    FirmwareUpdaterConfig c;
    c.productName = "Veltro Q4";
    c.productCode = "VQ4";
    c.applicationName = "VQ4 Updater";
    c.displayName = "VELTRO Q4 UPDATER";
    c.noticeText = "\xc2\xa9 Lumo"; // 7 bytes in UTF-8
    c.version = versionWithFirmware("3.16.0");
    // The credits: what the program is built on, with the licences.
    for (int line = 1; line <= ThirdPartyComponents::kCreditsLines; ++line)
        c.contributors.push_back(ThirdPartyComponents::creditsLine(line));
    c.windowTitle = c.applicationName;
    // The program's own name (its command, desktop entry and window class):
    // one wizard per user.
    c.instanceKey = "vq4-updater";
    return c;
}

std::string FirmwareUpdaterConfig::versionWithFirmware(const std::string& programVersion) {
    return programVersion + " \xc2\xb7 firmware " +
           IUpdateLogic::revisionText(FirmwareImage::builtIn().releaseNumber());
}

} // namespace Lumo
