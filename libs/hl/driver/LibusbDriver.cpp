/*
 * Lists USB devices through libusb by interface class, opens the one whose path matches, and turns
 * hotplug reports into DriverEvents. The LibusbContext is held by shared_ptr and handed to every
 * handle it opens, so the libusb session lasts as long as any open handle. Descriptions are
 * rebuilt from the bus on every call, so the paths reflect the devices present at that moment.
 * When the context is empty, listing yields nothing and open reports file not found.
 */
#include "hl/driver/LibusbDriver.h"

#include "gp/ErrorCodes.h"
#include "hl/driver/DriverEvents.h"
#include "hl/driver/LibusbDeviceDescription.h"
#include "hl/driver/LibusbDriverHandle.h"
#include "hl/driver/LibusbErrors.h"

#include <algorithm>
#include <libusb.h>

namespace Lumo::Lhl2 {

namespace Err = GP::Err;

namespace {

// Calls visit(device, description) for each device on the bus until it
// returns true.
template <typename Visit> void eachDevice(libusb_context* context, Visit visit) {
    libusb_device** list = nullptr;
    ssize_t count = libusb_get_device_list(context, &list);
    for (ssize_t i = 0; i < count; ++i)
        if (visit(list[i], LibusbDeviceDescription(list[i])))
            break;
    // A negative count is a libusb error with no list to free; freeing with 1 also drops the
    // list's reference on each device.
    if (count >= 0)
        libusb_free_device_list(list, 1);
}

} // namespace

// The handler captures this, so it is installed only when libusb started and is cleared again in
// the destructor.
LibusbDriver::LibusbDriver() : m_context(std::make_shared<LibusbContext>()) {
    if (*m_context)
        m_context->setHotplugHandler(
            [this](libusb_device* device, bool arrived) { onHotplug(device, arrived); });
}

LibusbDriver::~LibusbDriver() {
    // setHotplugHandler takes the lock that each hotplug call holds, so once it returns no call
    // can still reach this driver.
    m_context->setHotplugHandler(nullptr);
}

void LibusbDriver::onHotplug(libusb_device* device, bool arrived) {
    // One event per interface class: a device with a DFU interface raises two, one for the USB
    // device class and one for the DFU class; guid and path are copied because the description is
    // a temporary.
    for (auto& [guid, path] : LibusbDeviceDescription(device).paths())
        m_notifier.post(std::chrono::nanoseconds(0), [arrived, guid = guid, path = path] {
            DriverEvents::raise(arrived, guid, path);
        });
}

std::vector<std::string> LibusbDriver::interfacePaths(const GP::Guid& interfaceClass) {
    std::vector<std::string> result;
    if (!*m_context)
        return result;
    eachDevice(m_context->get(), [&](libusb_device*, const LibusbDeviceDescription& d) {
        for (auto& [guid, path] : d.paths())
            if (guid == interfaceClass)
                result.push_back(path);
        // Returning false keeps the walk going over every device.
        return false;
    });
    // Sorting makes the order independent of the bus enumeration order.
    std::sort(result.begin(), result.end());
    return result;
}

std::unique_ptr<DriverHandle> LibusbDriver::open(const std::string& path, std::uint32_t& error) {
    // Stays file not found when the context is empty or no device has this path.
    error = Err::kFileNotFound;
    std::unique_ptr<DriverHandle> handle;
    if (!*m_context)
        return handle;
    eachDevice(m_context->get(), [&](libusb_device* device, const LibusbDeviceDescription& d) {
        auto paths = d.paths();
        if (std::none_of(paths.begin(), paths.end(), [&](auto& p) { return p.second == path; }))
            return false;
        libusb_device_handle* h = nullptr;
        // The first device owning the path ends the walk whether opening it succeeds or fails,
        // with the libusb error translated.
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
