#pragma once
// What the product calls itself, for both front ends: its names, the texts
// of the about panel and the window, and the key that keeps one wizard per
// user. A plain record; the front ends reach the controller through the
// update logic's face (IUpdateLogic), not through it.
#include <string>
#include <vector>

namespace Lumo {

struct FirmwareUpdaterConfig {
    std::string productName;
    std::string productCode;
    std::string applicationName;
    std::string displayName;
    std::string noticeText;
    std::string version;
    // The credits, a line each: what the programs are built on.
    std::vector<std::string> contributors;
    std::string windowTitle;
    std::string instanceKey;

    // The VELTRO Q4 texts.
    static FirmwareUpdaterConfig forVQ4();
    // The version text of the about panel: the program's version and the
    // release of the firmware it carries ("3.16.0 · firmware 0.2.7").
    static std::string versionWithFirmware(const std::string& programVersion);
};

} // namespace Lumo
