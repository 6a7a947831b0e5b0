// The whole update of UpdateBench through the libusb driver: the virtual
// controller shown to libusb as a usbfs device of a umockdev testbed (its
// files poll as the kernel's do, see UsbfsPoll), at full time. The transfer
// reference is the same download over libusb to the controller already in
// DFU mode, less its waits. Run under umockdev's preload library:
//   umockdev-wrapper build/release/bench/update/bench_update_libusb
#include "WholeUpdate.h"
#include "drivers/RealDrivers.h"
#include "firmware/FirmwareImage.h"
#include "hl/DFUDevice.h"
#include "hl/FirmwareImageLayout.h"
#include "hl/InterfaceClasses.h"
#include "hl/driver/DriverRegistry.h"
#include "support/UsbfsBridge.h"

#include <cstdlib>
#include <memory>
#include <string>

using namespace Lumo;
using namespace Lumo::Bench;

namespace {

// The controller's own kind of firmware, which a real controller may get.
const FirmwareImage& realImage() {
    static const auto bytes =
        Lhl2::FirmwareImageLayout::makeImage(FirmwareImage::kStandardSize, 0x0027, false);
    static const FirmwareImage image(bytes, 0x0027);
    return image;
}

// One controller on the testbed, on a port of its own, listed by libusb.
struct UsbfsController {
    UsbfsController(UMockdevTestbed* testbed, Lhl2::VirtualControllerSettings s) {
        static unsigned nextPort = 0;
        port = ++nextPort;
        s.serialNumber = "VQ4-BENCH-" + std::to_string(port);
        controller = std::make_shared<Lhl2::VirtualController>(s);
        bridge = std::make_unique<Lhl2::Testing::UsbfsBridge>(testbed, controller, port);
        controller->plug();
    }
    ~UsbfsController() {
        controller->unplug();
        bridge.reset();
    }
    UsbfsController(const UsbfsController&) = delete;
    UsbfsController& operator=(const UsbfsController&) = delete;

    std::string listedPath() {
        for (int i = 0; i < 2000; ++i) {
            bridge->settle();
            for (const auto& p : Lhl2::DriverRegistry::instance().interfacePaths(
                     Lhl2::InterfaceClasses::controllerDfu()))
                if (p.find("#1-" + std::to_string(port) + "#") != std::string::npos)
                    return p;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return {};
    }

    unsigned port;
    std::shared_ptr<Lhl2::VirtualController> controller;
    std::unique_ptr<Lhl2::Testing::UsbfsBridge> bridge;
};

UMockdevTestbed* g_testbed = nullptr;

void BM_WholeUpdateLibusb(benchmark::State& state) {
    tUpdateTimes times;
    GP::TimeScale::setFactor(1);
    for (auto _ : state) {
        state.PauseTiming();
        {
            UsbfsController usb(g_testbed, updateController(state.range(0) != 0));
            if (usb.listedPath().empty()) {
                state.SkipWithError("libusb does not list the controller");
                return;
            }
            VQ4UpdaterUpgradeLogic logic(realImage());
            state.ResumeTiming();
            if (!timeOneUpdate(logic, times)) {
                state.SkipWithError("the update failed");
                return;
            }
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    times.report(state);
}

void BM_TransferLibusb(benchmark::State& state) {
    auto s = updateController(true);
    s.startInDfuMode = true;
    GP::TimeScale::setFactor(1);
    UsbfsController usb(g_testbed, s);
    Lhl2::DFUDevice device;
    const std::string path = usb.listedPath();
    if (path.empty() || !device.open(Lhl2::USBDeviceOSHandle::fromPath(path))) {
        state.SkipWithError("cannot open the controller through libusb");
        return;
    }
    timeTransfers(state, device, realImage().bytes());
}

BENCHMARK(BM_WholeUpdateLibusb)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_TransferLibusb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    char dir[] = "/tmp/bench-update-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    setenv("VQ4_LOCK_DIR", dir, 1);
    GP::TimeScale::setSleepObserver(countWait);
    // The testbed first: libusb has to find the mocked sysfs and udev.
    g_testbed = umockdev_testbed_new();
    int code = 0;
    {
        RealDrivers drivers;
        if (!drivers.usbAvailable())
            return 1;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    g_object_unref(g_testbed);
    code = std::system((std::string("rm -rf ") + dir).c_str());
    return code == 0 ? 0 : 1;
}
