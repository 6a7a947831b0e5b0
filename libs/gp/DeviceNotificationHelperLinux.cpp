// The watching thread of the DeviceNotificationHelper: a udev monitor for
// USB devices, HID raw nodes and block devices, read by an FdWatcher.
#include "gp/DeviceNotificationHelper.h"

#include "gp/FdWatcher.h"
#include "gp/Log.h"
#include "gp/MainThreadHandOff.h"
#include "gp/UdevEventDecoder.h"

#include <libudev.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace Lumo::GP {
namespace {

const char* kLogChannel = "+GP.DeviceNotificationHelper";

void log(const char* text) {
    Log::write(kLogChannel, text, std::strlen(text));
}

std::string text(const char* value) {
    return value ? value : "";
}

UdevEventDecoder::tEvent describe(udev_device* device) {
    UdevEventDecoder::tEvent e;
    e.action = text(udev_device_get_action(device));
    e.subsystem = text(udev_device_get_subsystem(device));
    e.devtype = text(udev_device_get_devtype(device));
    e.sysname = text(udev_device_get_sysname(device));
    e.syspath = text(udev_device_get_syspath(device));
    e.product = text(udev_device_get_property_value(device, "PRODUCT"));
    if (e.subsystem == "hidraw") {
        // The parent is owned by the device; it is gone after a removal.
        if (udev_device* hid =
                udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr))
            e.hidId = text(udev_device_get_property_value(hid, "HID_ID"));
    }
    return e;
}

void raise(const UdevEventDecoder::tNotification& n) {
    if (n.isInterface && n.interfaceClass == DeviceNotificationHelper::kUsbDeviceClass &&
        DeviceNotificationHelper::instance().usbDeviceEventsClaimed())
        return;
    if (n.isInterface)
        DeviceNotificationHelper::raiseDeviceInterfaceChange(n.event, n.interfaceClass,
                                                             n.devicePath);
    else
        DeviceNotificationHelper::raiseDeviceChange(n.event);
}

} // namespace

class DeviceNotificationHelper::OSImpl {
public:
    // The monitor is open and receiving before start() returns, so no event
    // after start-up is missed.
    OSImpl() : m_context(udev_new()), m_monitor(openMonitor(m_context)) {
        if (!m_monitor) {
            log("no device manager to watch; only device drivers raise notifications");
            return;
        }
        if (!m_watcher.start(udev_monitor_get_fd(m_monitor),
                             [this](FdWatcher::eReady ready) { return receive(ready); })) {
            release();
            throw std::system_error(errno, std::generic_category(), "device watcher");
        }
    }

    ~OSImpl() {
        m_watcher.stop();
        release();
    }

    bool watching() const { return m_monitor != nullptr; }

private:
    // Opens the monitor; nothing when the system has no device manager.
    static udev_monitor* openMonitor(udev* context) {
        if (!context)
            return nullptr;
        udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
        if (!monitor)
            return nullptr;
        if (udev_monitor_filter_add_match_subsystem_devtype(monitor, "usb", "usb_device") < 0 ||
            udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
            udev_monitor_filter_add_match_subsystem_devtype(monitor, "block", nullptr) < 0 ||
            udev_monitor_enable_receiving(monitor) < 0) {
            udev_monitor_unref(monitor);
            return nullptr;
        }
        return monitor;
    }

    void release() {
        if (m_monitor)
            udev_monitor_unref(m_monitor);
        if (m_context)
            udev_unref(m_context);
        m_monitor = nullptr;
        m_context = nullptr;
    }

    // On the watcher's thread: one event of the monitor.
    bool receive(FdWatcher::eReady ready) {
        if (ready == FdWatcher::eReady::eClosed)
            return false; // the monitor's socket failed: nothing more will come
        if (udev_device* device = udev_monitor_receive_device(m_monitor)) {
            if (auto n = m_decoder.decode(describe(device)))
                raise(*n);
            udev_device_unref(device);
        }
        return true;
    }

    // Used by the thread only, after the constructor.
    udev* m_context = nullptr;
    udev_monitor* m_monitor = nullptr;
    UdevEventDecoder m_decoder;
    // Last, so that it stops before the rest goes.
    FdWatcher m_watcher;
};

DeviceNotificationHelper::DeviceNotificationHelper() = default;

DeviceNotificationHelper::~DeviceNotificationHelper() {
    stop();
}

bool DeviceNotificationHelper::start() {
    std::lock_guard osLock(m_osMutex);
    if (m_started.load())
        return true;
    try {
        m_os = std::make_unique<OSImpl>();
    } catch (const std::exception&) {
        return false;
    }
    std::lock_guard lock(m_listenersMutex);
    m_started.store(true);
    return true;
}

void DeviceNotificationHelper::stop() {
    std::lock_guard osLock(m_osMutex);
    {
        std::lock_guard lock(m_listenersMutex);
        m_started.store(false);
        m_listeners.clear();
        m_inventoryActive = false;
    }
    // Joined outside the listener lock: the thread may be dispatching.
    m_os.reset();
}

bool DeviceNotificationHelper::seesSystemEvents() const {
    // m_os is only replaced by start() and stop() on the user-interface thread.
    return m_os && m_os->watching();
}

} // namespace Lumo::GP
