#pragma once
// Everything product-specific that travels from the application module to
// the front ends: the product texts and eight function objects bound to the
// update logic's operations. Calling an empty function object raises
// boost::bad_function_call ("call to empty boost::function").
#include "hl/USBDeviceInfo.h"

#include <atomic>
#include <boost/function.hpp>
#include <cstdint>
#include <string>

namespace Lumo {
namespace UIA {
class StandaloneWindow;
}
namespace Lwl {
template <typename> class Window;
}
class VQ4UpdaterUpgradeLogic;

struct FirmwareUpdaterConfig {
    std::string productName;
    std::string productCode;
    std::string applicationName;
    std::string displayName;
    std::string noticeText;
    std::string version;
    std::string contributorsLine1;
    std::string contributorsLine2;
    std::string contributorsLine3;
    std::string contributorsLine4;
    std::string contributorsLine5;
    std::string windowTitle;
    std::string instanceKey;

    boost::function<bool()> scanForDevice;
    boost::function<bool()> enterDfuMode;
    boost::function<bool()> findDfuDevice;
    // The result is the caller's atomic variable: -1, 0, 1 or -2.
    boost::function<bool(std::atomic<std::int32_t>&)> startUpdate;
    boost::function<void(Lhl2::USBDeviceInfo&, std::string&, std::string&, bool&)> getDeviceInfo;
    boost::function<bool()> isUpdateRunning;
    boost::function<void(Lwl::Window<UIA::StandaloneWindow>*)> setWindow;
    boost::function<void()> stopUpdate;

    // The VELTRO Q4 texts and the operations of the given logic.
    static FirmwareUpdaterConfig forVQ4(VQ4UpdaterUpgradeLogic& logic);
    // The version text of the about panel: the program's version and the
    // release of the firmware it carries ("3.16.0 · firmware 0.2.7").
    static std::string versionWithFirmware(const std::string& programVersion);
};

} // namespace Lumo
