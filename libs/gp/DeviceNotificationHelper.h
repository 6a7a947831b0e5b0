#pragma once
// The process-wide source of device arrival and removal events. A helper
// thread watches the system's device manager (USB devices, HID raw devices
// and block devices) and hands every event to the user-interface thread,
// where it is dispatched to the registered listeners in registration order.
// The foundation starts it in Init_GP and stops it in Exit_GP.
//
// Hand-over: the events travel through MainThreadHandOff; while no poster is
// installed (no user-interface loop, as in the foundation's own tests) they
// are dispatched at once on the thread that raised them.
//
// Where the system has no device manager running (a container, a build
// machine) the helper still starts and simply sees no system events; the
// events raised by device drivers through raiseDeviceInterfaceChange still
// flow.
#include "gp/DeviceNotificationListener.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Lumo::GP {

class DeviceNotificationHelper : public DeviceNotificationListener {
public:
    // Interface classes of the system events: every USB device, and HID
    // interfaces (raw HID device nodes).
    static const Guid kUsbDeviceClass;
    static const Guid kHidClass;

    static DeviceNotificationHelper& instance();

    // Starts the watching thread; true when started (also when it already
    // was). False only when the thread cannot be created.
    bool start();
    // Stops and joins the watching thread and forgets every listener.
    void stop();
    bool isStarted() const { return m_started.load(); }
    // True while the system's device manager is being watched.
    bool seesSystemEvents() const;

    // Ignored while not started. A listener added twice is still called once
    // per event.
    void addListener(DeviceNotificationListener* listener);
    // Removes the first occurrence; ignored while not started.
    void removeListener(DeviceNotificationListener* listener);
    std::size_t listenerCount() const;

    // The helper keeps no volume inventory on this platform (there are no
    // drive letters); these keep the start-up and shutdown steps: the helper
    // itself joins and leaves the listener list.
    void startInventory();
    void stopInventory();

    // Entry for the device drivers of the USB layer: raises the arrival or
    // removal of one of their device interfaces exactly as a system event is
    // raised (handed to the user-interface thread, then onDeviceChange and
    // onDeviceInterfaceChange on every listener). Any thread may call it;
    // ignored while the helper is not started.
    static void raiseDeviceInterfaceChange(eEvent event, const Guid& interfaceClass,
                                           std::string devicePath);
    // A USB driver that reports USB device arrivals and removals itself,
    // with devices it can open at once, takes them over from the system's
    // events while it is claimed, so each arrival reaches listeners once.
    // Claims are counted; the system's USB device events resume when the
    // last claim is released.
    void claimUsbDeviceEvents();
    void releaseUsbDeviceEvents();
    bool usbDeviceEventsClaimed() const { return m_usbDeviceClaims.load() > 0; }

    // Raises the arrival or removal of a device that is not an interface
    // (only onDeviceChange is called). Any thread; ignored while not started.
    static void raiseDeviceChange(eEvent event);

    // Dispatch on the calling thread under the listener lock. A listener
    // that removes itself is not called again for the event, and the
    // listener that moves into its place is still called.
    void dispatchDeviceInterface(eEvent event, const tDeviceInterface& record);
    void dispatchDeviceChange(eEvent event);

private:
    class OSImpl;
    void dispatch(eEvent event, const tDeviceInterface* record);

    DeviceNotificationHelper();
    ~DeviceNotificationHelper() override;

    std::atomic<bool> m_started{false};
    std::atomic<int> m_usbDeviceClaims{0};
    bool m_inventoryActive = false;
    mutable std::recursive_mutex m_listenersMutex;
    std::vector<DeviceNotificationListener*> m_listeners;
    std::mutex m_osMutex;
    std::unique_ptr<OSImpl> m_os;
};

} // namespace Lumo::GP
