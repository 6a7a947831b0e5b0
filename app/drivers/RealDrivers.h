#pragma once
// Connects the real USB driver (libusb) to the driver registry for as long
// as the object lives. Without USB on the machine the driver lists nothing.
#include <memory>

namespace Lumo {
namespace Lhl2 {
class LibusbDriver;
}

class RealDrivers {
public:
    RealDrivers();
    ~RealDrivers();
    RealDrivers(const RealDrivers&) = delete;
    RealDrivers& operator=(const RealDrivers&) = delete;

    bool usbAvailable() const;

private:
    std::shared_ptr<Lhl2::LibusbDriver> m_usb;
};

} // namespace Lumo
