#include "update/FirmwareUpdaterConfig.h"

#include "firmware/FirmwareImage.h"
#include "update/ThirdPartyComponents.h"
#include "update/VQ4UpdaterUpgradeLogic.h"

#include <boost/bind/bind.hpp>

namespace Lumo {

FirmwareUpdaterConfig FirmwareUpdaterConfig::forVQ4(VQ4UpdaterUpgradeLogic& logic) {
    using namespace boost::placeholders;
    using L = VQ4UpdaterUpgradeLogic;
    FirmwareUpdaterConfig c;
    c.productName = "Veltro Q4";
    c.productCode = "VQ4";
    c.applicationName = "VQ4 Updater";
    c.displayName = "VELTRO Q4 UPDATER";
    c.noticeText = "\xc2\xa9 Lumo"; // 7 bytes in UTF-8
    c.version = versionWithFirmware("3.16.0");
    // The credits: what the program is built on, with the licences.
    static_assert(ThirdPartyComponents::kCreditsLines == 4);
    c.contributorsLine1 = ThirdPartyComponents::creditsLine(1);
    c.contributorsLine2 = ThirdPartyComponents::creditsLine(2);
    c.contributorsLine3 = ThirdPartyComponents::creditsLine(3);
    c.contributorsLine4 = ThirdPartyComponents::creditsLine(4);
    c.contributorsLine5 = "";
    c.windowTitle = c.applicationName;
    // The program's own name (its command, desktop entry and window class):
    // one wizard per user.
    c.instanceKey = "vq4-updater";
    c.scanForDevice = boost::bind(&L::scanForDevice, &logic);
    c.enterDfuMode = boost::bind(&L::enterDfuMode, &logic);
    c.findDfuDevice = boost::bind(&L::findDfuDevice, &logic);
    c.startUpdate = boost::bind(&L::startUpdate, &logic, _1);
    c.getDeviceInfo = boost::bind(&L::getDeviceInfo, &logic, _1, _2, _3, _4);
    c.isUpdateRunning = boost::bind(&L::isUpdateRunning, &logic);
    c.setWindow = boost::bind(&L::setWindow, &logic, _1);
    c.stopUpdate = boost::bind(&L::stopUpdate, &logic);
    return c;
}

std::string FirmwareUpdaterConfig::versionWithFirmware(const std::string& programVersion) {
    return programVersion + " \xc2\xb7 firmware " +
           VQ4UpdaterUpgradeLogic::revisionText(FirmwareImage::builtIn().releaseNumber());
}

} // namespace Lumo
