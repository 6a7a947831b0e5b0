/*
 * Passes each interface arrival or removal first to the observer, if one is set, and then to the
 * foundation's device notification helper.
 */
#include "hl/driver/DriverEvents.h"

#include "gp/DeviceNotificationHelper.h"

#include <mutex>

namespace Lumo::Lhl2 {
namespace {

std::mutex g_lock;
DriverEvents::Handler g_handler;

} // namespace

void DriverEvents::setObserver(Handler observer) {
    std::lock_guard lock(g_lock);
    g_handler = std::move(observer);
}

void DriverEvents::raise(bool arrival, const GP::Guid& interfaceClass, const std::string& path) {
    Handler handler;
    {
        std::lock_guard lock(g_lock);
        // The handler is copied under the lock and called outside it, so it may call setObserver
        // without deadlock.
        handler = g_handler;
    }
    if (handler)
        handler(arrival, interfaceClass, path);
    // Raised whether or not an observer is set.
    GP::DeviceNotificationHelper::raiseDeviceInterfaceChange(
        arrival ? GP::DeviceNotificationListener::kArrival
                : GP::DeviceNotificationListener::kRemoval,
        interfaceClass, path);
}

} // namespace Lumo::Lhl2
