/*
 * The libusb DeviceDriver: lists device paths by interface class, opens a device by path, and
 * reports hotplug arrivals and removals. It also keeps a failure text that failure() returns: set
 * once at construction when libusb cannot start, and rewritten by each listing. While libusb
 * reports hotplug, it claims the USB device events from DeviceNotificationHelper and releases them
 * in the destructor. Each opened handle shares the context, which keeps the session alive as long
 * as the handle.
 */
#include "hl/driver/libusb/LibusbDriver.h"

#include "gp/DeviceNotificationHelper.h"
#include "gp/ErrorCodes.h"
#include "hl/driver/DriverEvents.h"
#include "hl/driver/libusb/LibusbDeviceDescription.h"
#include "hl/driver/libusb/LibusbDriverHandle.h"
#include "hl/driver/libusb/LibusbErrors.h"

#include <algorithm>
#include <libusb.h>

namespace Lumo::Lhl2 {

namespace Err = GP::Err;

namespace {

// Calls visit(device, description) for each device on the bus until it
// returns true; the libusb error when the bus cannot be listed.
template <typename Visit> int eachDevice(libusb_context* context, Visit visit) {
    libusb_device** list = nullptr;
    ssize_t count = libusb_get_device_list(context, &list);
    // A negative count is the libusb error; it is returned before the list is touched, since there
    // is none to free.
    if (count < 0)
        return int(count);
    for (ssize_t i = 0; i < count; ++i)
        if (visit(list[i], LibusbDeviceDescription(list[i])))
            break;
    libusb_free_device_list(list, 1);
    return LIBUSB_SUCCESS;
}

} // namespace

LibusbDriver::LibusbDriver() : m_context(std::make_shared<LibusbContext>()) {
    if (!*m_context) {
        // This text is never replaced, because interfacePaths returns before setting a failure
        // when the context is empty.
        setFailure(std::string("libusb could not start (") +
                   libusb_error_name(m_context->initError()) + ")");
        return;
    }
    m_context->setHotplugHandler(
        [this](libusb_device* device, bool arrived) { onHotplug(device, arrived); });
    // The claim is recorded in m_claimsUsbEvents, so the destructor releases only what was
    // claimed.
    if (m_context->hasHotplug()) {
        GP::DeviceNotificationHelper::instance().claimUsbDeviceEvents();
        m_claimsUsbEvents = true;
    }
}

LibusbDriver::~LibusbDriver() {
    // Cleared before releasing the events; it returns only once no hotplug call of this driver is
    // still running.
    m_context->setHotplugHandler(nullptr);
    if (m_claimsUsbEvents)
        GP::DeviceNotificationHelper::instance().releaseUsbDeviceEvents();
}

void LibusbDriver::setFailure(std::string text) {
    // failure() copies the string under the same lock, so a reader never sees it half replaced.
    std::lock_guard lock(m_failureLock);
    m_failure = std::move(text);
}

std::string LibusbDriver::failure() const {
    std::lock_guard lock(m_failureLock);
    return m_failure;
}

void LibusbDriver::onHotplug(libusb_device* device, bool arrived) {
    // Posted with no delay to m_notifier so DriverEvents::raise runs off the event thread; the
    // path and guid are copied out of the temporary description.
    for (auto& [guid, path] : LibusbDeviceDescription(device).paths())
        m_notifier.post(std::chrono::nanoseconds(0), [arrived, guid = guid, path = path] {
            DriverEvents::raise(arrived, guid, path);
        });
}

std::vector<std::string> LibusbDriver::interfacePaths(const GP::Guid& interfaceClass) {
    std::vector<std::string> result;
    if (!*m_context)
        return result;
    int listed =
        eachDevice(m_context->get(), [&](libusb_device*, const LibusbDeviceDescription& d) {
            for (auto& [guid, path] : d.paths())
                if (guid == interfaceClass)
                    result.push_back(path);
            return false;
        });
    // Each listing overwrites the failure: empty after a successful listing, so an earlier listing
    // error disappears once the bus can be listed again.
    setFailure(listed == LIBUSB_SUCCESS
                   ? std::string()
                   : std::string("cannot list USB devices (") + libusb_error_name(listed) + ")");
    std::sort(result.begin(), result.end());
    return result;
}

std::unique_ptr<DriverHandle> LibusbDriver::open(const std::string& path, std::uint32_t& error) {
    // eachDevice's result is ignored here, so a bus that cannot be listed also ends as file not
    // found.
    error = Err::kFileNotFound;
    std::unique_ptr<DriverHandle> handle;
    if (!*m_context)
        return handle;
    eachDevice(m_context->get(), [&](libusb_device* device, const LibusbDeviceDescription& d) {
        auto paths = d.paths();
        // The first device whose paths include this one ends the walk, whether libusb_open
        // succeeds or not.
        if (std::none_of(paths.begin(), paths.end(), [&](auto& p) { return p.second == path; }))
            return false;
        libusb_device_handle* h = nullptr;
        if (int r = libusb_open(device, &h)) {
            error = LibusbErrors::fromError(r);
            return true;
        }
        error = Err::kSuccess;
        handle = std::make_unique<LibusbDriverHandle>(m_context, h, d);
        return true;
    });
    return handle;
}

} // namespace Lumo::Lhl2
