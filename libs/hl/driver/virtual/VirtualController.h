#pragma once
// A faithful in-process USB DFU 1.1 device standing in for the controller in
// tests, benchmarks and simulations. In runtime mode it answers descriptor
// requests and DETACH; it then leaves the bus and comes back after a delay
// in DFU mode (product ID + 2, same serial number), where it runs the DFU
// download state machine. After manifestation it either stays (manifestation
// tolerant) or reboots and returns in runtime mode reporting the release
// number stored in the image it now runs. Fault knobs in its settings
// reproduce every failure the updater must survive.
#include "hl/driver/DelayedCalls.h"
#include "hl/driver/DfuInterfaceInfo.h"
#include "hl/driver/virtual/VirtualControllerSettings.h"
#include "hl/driver/virtual/VirtualDfuFunction.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Lumo::Lhl2 {

class VirtualController {
public:
    enum eMode { eRuntime, eDfuMode };
    // A control transfer's outcome: 0 done, 31 stalled, 1167 gone from the
    // bus, 997 left pending (it never completes by itself).
    using Result = std::uint32_t;
    // Called (outside the controller's state lock) when it arrives on or
    // leaves the bus. Replacing the listener waits for a call in progress, so
    // a listener may refer to its owner until it is replaced.
    using BusListener = std::function<void(VirtualController&, bool arrived)>;

    explicit VirtualController(VirtualControllerSettings settings = {});
    ~VirtualController();
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;

    void setBusListener(BusListener listener);
    // Puts it on the bus (in its start mode) / takes it off for good: no
    // reboot or re-enumeration under way brings it back, until plug().
    void plug();
    void unplug();

    // Each arrival on the bus starts a new attachment; requests made through
    // an earlier attachment fail with 1167.
    // What it looks like right now, read in one go.
    struct tSnapshot {
        bool present = false;
        std::uint32_t attachment = 0;
        eMode mode = eRuntime;
        std::uint16_t productId = 0;
        std::uint16_t releaseNumber = 0;
    };
    tSnapshot snapshot() const;

    bool isPresent() const;
    std::uint32_t attachment() const;
    eMode mode() const;
    std::uint16_t productId() const;
    std::uint16_t releaseNumber() const;
    const VirtualControllerSettings& settings() const { return m_settings; }
    bool hasHidInterface() const;
    std::optional<DfuInterfaceInfo> dfuInterface() const;

    std::vector<std::uint8_t> deviceDescriptor() const;
    std::vector<std::uint8_t> configurationDescriptor() const;

    Result controlTransfer(std::uint32_t attachment, const UsbSetupPacket& setup,
                           const std::uint8_t* out, std::uint8_t* in, std::uint32_t& bytes);
    Result portReset(std::uint32_t attachment);

    // Inspection for tests.
    std::vector<std::uint8_t> flashImage() const;
    std::uint32_t blocksReceived() const;
    // UPLOAD requests it answered in the latest upload.
    std::uint32_t uploadRequests() const;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> downloadLog() const;
    std::uint32_t detachRequests() const;
    std::uint32_t resetRequests() const;
    std::uint32_t abortRequests() const;
    std::uint8_t dfuState() const;
    // Waits until no delayed event (leaving, arriving) is due.
    void settle();

    DelayedCalls& delayedCalls() { return m_delayed; }

private:
    // What a request makes the device do once it has answered.
    enum eAfter { eStay, eDetachIntoDfu, eLeaveForGood, eRebootIntoApplication, eUnplug };

    // After a DETACH without bitWillDetach: the reset that must come by then.
    struct tDetachWait {
        bool waiting = false;
        std::chrono::steady_clock::time_point until;
    };

    // The request handlers run under the state lock.
    Result standardRequest(const UsbSetupPacket& setup, std::uint8_t* in, std::uint32_t& bytes);
    Result runtimeClassRequest(const UsbSetupPacket& setup, eAfter& after);
    Result dfuClassRequest(const UsbSetupPacket& setup, const std::uint8_t* out, std::uint8_t* in,
                           std::uint32_t& bytes, eAfter& after);
    void carryOut(eAfter after);
    tSnapshot snapshotLocked() const;
    std::vector<std::uint8_t> deviceDescriptorLocked() const;
    std::vector<std::uint8_t> stringDescriptor(std::uint8_t index) const;
    std::vector<std::uint8_t> configurationLocked() const;
    // Bus changes; call without holding the lock.
    void leaveBus();
    void arrive(eMode mode);
    void scheduleReboot(std::chrono::milliseconds afterLeaving, bool intoDfu);
    std::chrono::nanoseconds detachWindow() const;
    void notify(bool arrived);

    const VirtualControllerSettings m_settings;
    mutable std::mutex m_lock;
    std::recursive_mutex m_listenerLock;
    BusListener m_listener;
    bool m_present = false;
    bool m_unplugged = false;
    tDetachWait m_detachWait;
    std::uint32_t m_attachment = 0;
    eMode m_mode = eRuntime;
    std::uint16_t m_runningRelease;
    std::uint32_t m_detaches = 0;
    std::uint32_t m_resets = 0;
    std::uint32_t m_aborts = 0;
    VirtualDfuFunction m_dfu;
    DelayedCalls m_delayed;
};

} // namespace Lumo::Lhl2
