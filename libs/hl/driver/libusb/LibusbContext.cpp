/*
 * Starts one libusb session, registers a single hotplug callback for arrivals and removals of any
 * device where the platform supports it, and runs a thread that handles events until destruction.
 * Hotplug reports reach the replaceable handler through onHotplug under m_handlerLock. Teardown
 * follows a fixed order: clear the handler, deregister, set the stop flag, interrupt, join, and
 * only then libusb_exit, once the thread no longer uses the context.
 */
#include "hl/driver/libusb/LibusbContext.h"

#include <libusb.h>

namespace Lumo::Lhl2 {

LibusbContext::LibusbContext() {
    // A null context makes operator bool false and the destructor a no-op; the error is kept for
    // initError.
    if (int r = libusb_init(&m_context); r != LIBUSB_SUCCESS) {
        m_initError = r;
        m_context = nullptr;
        return;
    }
    if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
        auto events = static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                                        LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT);
        // A lambda without captures converts to the plain function pointer libusb needs; the
        // object arrives through the user-data pointer.
        libusb_hotplug_callback_fn callback = [](libusb_context*, libusb_device* device,
                                                 libusb_hotplug_event event, void* self) {
            static_cast<LibusbContext*>(self)->onHotplug(
                device, event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
            return 0; // stay registered
        };
        libusb_hotplug_callback_handle handle = 0;
        // If registration fails, m_hotplug stays 0 and hasHotplug is false, but the event thread
        // still runs for transfers.
        if (libusb_hotplug_register_callback(m_context, events, LIBUSB_HOTPLUG_NO_FLAGS,
                                             LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                                             LIBUSB_HOTPLUG_MATCH_ANY, callback, this,
                                             &handle) == LIBUSB_SUCCESS)
            m_hotplug = handle;
    }
    // The thread starts last, once the context and registration are in place.
    m_events = std::thread([this] { runEvents(); });
}

LibusbContext::~LibusbContext() {
    if (!m_context)
        return;
    setHotplugHandler(nullptr);
    if (m_hotplug)
        libusb_hotplug_deregister_callback(m_context, m_hotplug);
    // The flag is set before the interrupt, so the woken loop sees it and ends.
    m_stop = true;
    libusb_interrupt_event_handler(m_context);
    m_events.join();
    libusb_exit(m_context);
}

void LibusbContext::setHotplugHandler(HotplugHandler handler) {
    // The lock is the one onHotplug holds during a call, which is why the replacement waits for a
    // running handler.
    std::lock_guard lock(m_handlerLock);
    m_handler = std::move(handler);
}

void LibusbContext::onHotplug(libusb_device* device, bool arrived) {
    std::lock_guard lock(m_handlerLock);
    if (m_handler)
        m_handler(device, arrived);
}

// Transfers complete and hotplug callbacks run only while a thread handles
// events; the interrupt in the destructor wakes this loop to end it.
void LibusbContext::runEvents() {
    while (!m_stop) {
        // The one-second limit makes the loop recheck m_stop at least once a second even when no
        // events arrive.
        timeval limit{1, 0};
        libusb_handle_events_timeout_completed(m_context, &limit, nullptr);
    }
}

} // namespace Lumo::Lhl2
