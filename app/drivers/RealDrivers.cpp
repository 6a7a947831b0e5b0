/*
 * Keeps one libusb driver registered in the driver registry from construction to destruction, and
 * usbAvailable asks that same driver.
 */
#include "drivers/RealDrivers.h"

#include "hl/driver/DriverRegistry.h"
#include "hl/driver/libusb/LibusbDriver.h"

namespace Lumo {

RealDrivers::RealDrivers() : m_usb(std::make_shared<Lhl2::LibusbDriver>()) {
    Lhl2::DriverRegistry::instance().add(m_usb);
}

RealDrivers::~RealDrivers() {
    Lhl2::DriverRegistry::instance().remove(m_usb);
}

bool RealDrivers::usbAvailable() const {
    return m_usb->isAvailable();
}

} // namespace Lumo
