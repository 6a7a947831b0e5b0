#pragma once
// One libusb session: the context, the thread that handles its events (the
// completions of asynchronous transfers and hotplug callbacks run there) and
// the hotplug registration. When libusb cannot start (no USB on the
// machine) the context is empty and everything is a no-op.
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

struct libusb_context;
struct libusb_device;

namespace Lumo::Lhl2 {

class LibusbContext {
public:
    // Called on the event thread when a device arrives or leaves; it may
    // read cached descriptors but must not wait for transfers.
    using HotplugHandler = std::function<void(libusb_device*, bool arrived)>;

    LibusbContext();
    // Ends the hotplug registration, stops the event thread and leaves libusb.
    ~LibusbContext();
    LibusbContext(const LibusbContext&) = delete;
    LibusbContext& operator=(const LibusbContext&) = delete;

    libusb_context* get() const { return m_context; }
    explicit operator bool() const { return m_context != nullptr; }
    // The libusb error that kept it from starting, or 0.
    int initError() const { return m_initError; }
    bool hasHotplug() const { return m_hotplug != 0; }

    // Replaces the hotplug handler; an empty one ends the reports. Returns
    // once no call of the previous handler is running.
    void setHotplugHandler(HotplugHandler handler);

private:
    void onHotplug(libusb_device* device, bool arrived);
    void runEvents();

    libusb_context* m_context = nullptr;
    int m_initError = 0;
    int m_hotplug = 0;
    std::mutex m_handlerLock;
    HotplugHandler m_handler;
    std::atomic<bool> m_stop{false};
    std::thread m_events;
};

} // namespace Lumo::Lhl2
