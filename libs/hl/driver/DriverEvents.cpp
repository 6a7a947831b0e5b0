#include "hl/driver/DriverEvents.h"

#include <mutex>

namespace Lumo::Lhl2 {
namespace {

std::mutex g_lock;
DriverEvents::Handler g_handler;

} // namespace

void DriverEvents::setHandler(Handler handler) {
    std::lock_guard lock(g_lock);
    g_handler = std::move(handler);
}

void DriverEvents::raise(bool arrival, const GP::Guid& interfaceClass, const std::string& path) {
    Handler handler;
    {
        std::lock_guard lock(g_lock);
        handler = g_handler;
    }
    if (handler)
        handler(arrival, interfaceClass, path);
}

} // namespace Lumo::Lhl2
