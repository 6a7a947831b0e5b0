#pragma once
// The one object that deals with the controller: it finds the VELTRO Q4 on
// the bus, reports its identity and installed revision next to the newest
// one the program carries, switches it into DFU mode, downloads the built-in
// firmware on a worker thread and reports the outcome through an integer the
// front end polls: -1 not started, 0 running, 1 success, -2 download failed.
#include "hl/DFUDevice.h"
#include "hl/USBDeviceFilter.h"

#include <atomic>
#include <boost/thread/thread.hpp>
#include <cstdint>
#include <string>

namespace Lumo {
namespace UIA {
class StandaloneWindow;
}
namespace Lwl {
template <typename> class Window;
}

class VQ4UpdaterUpgradeLogic {
public:
    using UpdateResult = std::atomic<std::int32_t>;
    static constexpr std::int32_t kNotStarted = -1, kRunning = 0, kSucceeded = 1, kFailed = -2;
    static constexpr std::uint16_t kNewestRelease = 0x0027;
    static constexpr std::uint32_t kJoinTimeoutMs = 500;
    static constexpr std::uint32_t kRebootWaitMs = 5000;

    VQ4UpdaterUpgradeLogic();
    // startUpdate refuses (returns false, result untouched) while an earlier
    // worker still runs, instead of leaving it detached on the same device.
    // Waits for a worker that still downloads (never cutting a flash write
    // short), interrupting only its final wait.
    ~VQ4UpdaterUpgradeLogic();
    VQ4UpdaterUpgradeLogic(const VQ4UpdaterUpgradeLogic&) = delete;
    VQ4UpdaterUpgradeLogic& operator=(const VQ4UpdaterUpgradeLogic&) = delete;

    bool scanForDevice();
    bool enterDfuMode();
    bool findDfuDevice();
    bool startUpdate(UpdateResult& result);
    void getDeviceInfo(Lhl2::USBDeviceInfo& info, std::string& installedRevision,
                       std::string& newestRevision, bool& updateAvailable);
    bool isUpdateRunning();
    void setWindow(Lwl::Window<UIA::StandaloneWindow>* window);
    void stopUpdate();

    // Firmware bytes the controller has acknowledged in the running download.
    std::uint32_t confirmedBytes() const { return m_device.confirmedBytes(); }

    // "%d.%d.%d" of (release >> 8, (release >> 4) & 0xF, release & 0xF).
    static std::string revisionText(std::uint16_t releaseNumber);
    static Lhl2::USBDeviceFilter controllerFilter();

    void onDeviceFound(const Lhl2::USBDeviceOSHandle& handle, const Lhl2::USBDeviceFilter& filter);
    void runUpdate(UpdateResult& result);

private:
    void throwIfWorker() const;

    Lhl2::DFUDevice m_device;
    boost::thread m_worker;
};

} // namespace Lumo
