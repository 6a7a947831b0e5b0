/*
 * Forwards enumeration, the failure text and reset to the platform part, and keeps the last
 * enumeration result.
 */
#include "hl/USBDeviceFactory.h"

#include "hl/USBDeviceFactoryOSImpl.h"

namespace Lumo::Lhl2 {

USBDeviceFactory::USBDeviceFactory() : m_impl(std::make_unique<OSImpl>(*this)) {}

USBDeviceFactory::~USBDeviceFactory() {
    // Stops watching while the callbacks still exist; they are destroyed before m_impl, so no
    // later notification can reach them.
    reset();
}

void USBDeviceFactory::setCallbacks(Callback arrival, Callback removal) {
    m_arrival = std::move(arrival);
    m_removal = std::move(removal);
}

bool USBDeviceFactory::enumerate(const USBDeviceFilter& filter, bool watch) {
    m_lastResult = m_impl->enumerate(filter, watch);
    return m_lastResult;
}

std::string USBDeviceFactory::failure() const {
    return m_impl->failure();
}

void USBDeviceFactory::reset() {
    m_lastResult = false;
    m_impl->reset();
}

} // namespace Lumo::Lhl2
