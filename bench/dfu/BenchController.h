#pragma once
// One tolerant virtual controller in DFU mode for the DFU benchmarks: it
// answers at once and never reports dfuDNBUSY, so only the host's work is
// measured. It can give back the 223,476-byte image its flash holds.
#include "gp/TimeScale.h"
#include "hl/FirmwareImageLayout.h"
#include "hl/InterfaceClasses.h"
#include "hl/driver/DriverRegistry.h"
#include "hl/driver/virtual/VirtualDriver.h"

#include <memory>
#include <string>
#include <vector>

namespace Lumo::Bench {

struct BenchController {
    static constexpr std::size_t kImageSize = 223476;

    explicit BenchController(std::uint16_t transferSize) {
        GP::TimeScale::setFactor(1e-6);
        Lhl2::VirtualControllerSettings s;
        s.startInDfuMode = true;
        s.dfuTransferSize = transferSize;
        s.busyPollsPerBlock = 0;
        s.manifestPolls = 0;
        s.attributes |= Lhl2::Dfu::kManifestationTolerant | Lhl2::Dfu::kCanUpload;
        s.installedImageSize = kImageSize;
        s.checkImageCrc = false;
        s.location = "bench" + std::to_string(transferSize);
        controller = std::make_shared<Lhl2::VirtualController>(s);
        driver = std::make_shared<Lhl2::VirtualDriver>();
        Lhl2::DriverRegistry::instance().add(driver);
        driver->attach(controller);
        controller->plug();
        path = Lhl2::VirtualDriver::pathOf(*controller, Lhl2::InterfaceClasses::controllerDfu());
    }
    ~BenchController() {
        controller->unplug();
        Lhl2::DriverRegistry::instance().remove(driver);
    }
    BenchController(const BenchController&) = delete;
    BenchController& operator=(const BenchController&) = delete;

    std::shared_ptr<Lhl2::VirtualController> controller;
    std::shared_ptr<Lhl2::VirtualDriver> driver;
    std::string path;
    std::vector<std::uint8_t> image = Lhl2::FirmwareImageLayout::makeImage(kImageSize, 0x0027);
};

} // namespace Lumo::Bench
