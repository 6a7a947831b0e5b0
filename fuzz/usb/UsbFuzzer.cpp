// Feeds arbitrary bytes to the device path parser, the string descriptor
// reader and the DFU engine (whose device answers with the same bytes). The
// engine must end every run with a verdict: no crash, no hang.
#include "FuzzedDriver.h"
#include "gp/TimeScale.h"
#include "hl/DFUDevice.h"
#include "hl/FirmwareImageLayout.h"
#include "hl/USBDeviceIdentity.h"
#include "hl/driver/DriverRegistry.h"

#include <cstdlib>
#include <string>

using namespace Lumo;

namespace {

const std::vector<std::uint8_t>& image() {
    static const auto bytes = Lhl2::FirmwareImageLayout::makeImage(20000, 0x0027);
    return bytes;
}

void parsers(const std::uint8_t* data, std::size_t size) {
    Lhl2::USBDeviceInfo info;
    Lhl2::USBDeviceIdentity::parsePath(std::string(reinterpret_cast<const char*>(data), size),
                                       info);
    if (size >= 1) {
        std::vector<std::uint8_t> descriptor(data, data + size);
        Lhl2::USBDeviceIdentity::stringFromDescriptor(descriptor.data(),
                                                      std::uint32_t(descriptor.size()));
    }
}

void engine(const std::uint8_t* data, std::size_t size) {
    auto driver = std::make_shared<Fuzz::FuzzedDriver>(std::span(data, size));
    Lhl2::DriverRegistry::instance().add(driver);
    {
        Lhl2::DFUDevice device;
        if (device.open(Lhl2::USBDeviceOSHandle::fromPath(Fuzz::FuzzedDriver::kPath))) {
            Lhl2::DFUDevice::tStatus status;
            if (!device.download(image().data(), std::uint32_t(image().size()), status))
                device.abort();
            device.resetDevice();
            device.close();
            device.waitForDfuDevice();
        }
    }
    Lhl2::DriverRegistry::instance().remove(driver);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        GP::TimeScale::setFactor(1e-7);
        return true;
    }();
    (void)once;
    parsers(data, size);
    engine(data, size);
    return 0;
}
