// A whole 223,476-byte download through the libusb driver, as a real
// controller gets it: a virtual controller shown to libusb as a usbfs device
// of a umockdev testbed (every request goes through the kernel interface
// libusb uses), answering each block with one dfuDNBUSY status that asks for
// bwPollTimeout milliseconds (0 and 5), then dfuDNLOAD-IDLE. DFUDevice
// against a bare DFU host: libusb's synchronous control transfers (DNLOAD,
// GETSTATUS, the wait bwPollTimeout asks for, the zero-length block,
// GETSTATE, GETSTATUS) on a device handle of its own, in the same run.
// Waits run at full length. Run under umockdev's preload library:
//   umockdev-wrapper build/release/bench/dfu/bench_dfu_libusb
#include "common/RatioReporter.h"
#include "gp/TimeScale.h"
#include "hl/DFUDevice.h"
#include "hl/FirmwareImageLayout.h"
#include "hl/InterfaceClasses.h"
#include "hl/driver/DriverRegistry.h"
#include "hl/driver/libusb/LibusbDriver.h"
#include "support/UsbfsBridge.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <libusb.h>
#include <thread>

using namespace Lumo::Lhl2;

namespace {

// Each benchmark builds a UsbfsController for its poll-timeout argument, which makes the umockdev
// testbed, registers a LibusbDriver, bridges a virtual controller onto the testbed and waits until
// the driver lists the controller's DFU path. BM_EngineLibusb opens that path through DFUDevice,
// while BM_BareLibusb opens its own libusb context and finds the device by vendor and product ID.
// Both time whole downloads of the same image, and runWithRatios then divides their real-time
// results pair by pair.
constexpr std::size_t kImageSize = 223476;
constexpr std::uint16_t kTransferSize = 1024;

// One controller in DFU mode on the testbed, the libusb driver registered.
struct UsbfsController {
    explicit UsbfsController(std::uint32_t pollTimeoutMs) {
        Lumo::GP::TimeScale::setFactor(1);
        testbed = umockdev_testbed_new(); // before libusb starts
        driver = std::make_shared<LibusbDriver>();
        DriverRegistry::instance().add(driver);
        VirtualControllerSettings s;
        s.startInDfuMode = true;
        s.dfuTransferSize = kTransferSize;
        s.pollTimeoutMs = pollTimeoutMs;
        s.busyPollsPerBlock = 1;
        s.manifestPolls = 0;
        s.attributes |= Dfu::kManifestationTolerant;
        s.installedImageSize = kImageSize;
        s.checkImageCrc = false;
        controller = std::make_shared<VirtualController>(s);
        bridge = std::make_unique<Testing::UsbfsBridge>(testbed, controller);
        controller->plug();
        char head[64];
        // The path is built from the IDs the controller reports, then the DFU interface class is
        // appended, and the whole string is lowercased before listed() compares it character by
        // character with the driver's paths.
        std::snprintf(head, sizeof head, "usb#vid_%04x&pid_%04x&rev_%04x#1-1#", s.vendorId,
                      controller->productId(), controller->releaseNumber());
        path = head + InterfaceClasses::controllerDfu().toString();
        std::transform(path.begin(), path.end(), path.begin(), ::tolower);
        // Gives the driver at least about two seconds (2000 rounds of a 1 ms sleep) to see the new
        // device. The bridge is settled each round. If the path never shows up, construction still
        // finishes, and each benchmark checks listed() and skips.
        for (int i = 0; i < 2000 && !listed(); ++i) {
            bridge->settle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Teardown runs opposite to construction: the controller is unplugged before its bridge goes,
    // the driver is taken out of the registry before it is released, and the testbed it was all
    // built on is released last.
    ~UsbfsController() {
        controller->unplug();
        bridge.reset();
        DriverRegistry::instance().remove(driver);
        driver.reset();
        g_object_unref(testbed);
    }
    UsbfsController(const UsbfsController&) = delete;
    UsbfsController& operator=(const UsbfsController&) = delete;

    bool listed() const {
        auto paths = driver->interfacePaths(InterfaceClasses::controllerDfu());
        return std::find(paths.begin(), paths.end(), path) != paths.end();
    }

    UMockdevTestbed* testbed;
    std::shared_ptr<LibusbDriver> driver;
    std::shared_ptr<VirtualController> controller;
    std::unique_ptr<Testing::UsbfsBridge> bridge;
    std::string path;
    std::vector<std::uint8_t> image = FirmwareImageLayout::makeImage(kImageSize, 0x0027);
};

void BM_EngineLibusb(benchmark::State& state) {
    UsbfsController bench(std::uint32_t(state.range(0)));
    DFUDevice device;
    if (!bench.listed() || !device.open(USBDeviceOSHandle::fromPath(bench.path))) {
        state.SkipWithError("cannot open the controller through libusb");
        return;
    }
    for (auto _ : state) {
        DFUDevice::tStatus status;
        if (!device.download(bench.image.data(), std::uint32_t(kImageSize), status)) {
            state.SkipWithError("download failed");
            return;
        }
    }
}

// A bare DFU 1.1 host on libusb's synchronous API.
class BareHost {
public:
    // A failed init leaves the handle null, as does a device that is not found or whose interface
    // 0 cannot be claimed; operator bool then reports false.
    BareHost(std::uint16_t vendor, std::uint16_t product) {
        if (libusb_init(&m_context) != 0)
            return;
        m_handle = libusb_open_device_with_vid_pid(m_context, vendor, product);
        if (m_handle && libusb_claim_interface(m_handle, 0) != 0) {
            libusb_close(m_handle);
            m_handle = nullptr;
        }
    }
    ~BareHost() {
        if (m_handle) {
            libusb_release_interface(m_handle, 0);
            libusb_close(m_handle);
        }
        if (m_context)
            libusb_exit(m_context);
    }
    BareHost(const BareHost&) = delete;
    BareHost& operator=(const BareHost&) = delete;
    explicit operator bool() const { return m_handle != nullptr; }

    // With 223,476 bytes and 1024-byte blocks, blocks 0 to 217 are full, block 218 carries the
    // last 244 bytes, and the closing zero-length block is also numbered 218.
    bool download(const std::vector<std::uint8_t>& image) {
        std::uint16_t number = 0;
        std::size_t at = 0;
        std::uint8_t status[6];
        for (;;) {
            auto length = std::uint16_t(std::min<std::size_t>(kTransferSize, image.size() - at));
            std::memcpy(m_block, image.data() + at, length);
            if (out(1, number, m_block, length) != length)
                return false;
            do {
                // GETSTATUS must return all 6 bytes with bStatus 0. Bytes 1 to 3 hold the
                // little-endian poll wait, which is slept before asking again, and this repeats
                // while the state byte says dfuDNBUSY.
                if (in(3, 0, status, 6) != 6 || status[0] != 0)
                    return false;
                if (auto wait = status[1] | status[2] << 8 | status[3] << 16)
                    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            } while (status[4] == Dfu::kDnBusy);
            if (length == 0)
                break;
            at += length;
            if (length == kTransferSize)
                ++number; // the zero-length block repeats a short last block's number
        }
        std::uint8_t dfuState = 0;
        if (in(5, 0, &dfuState, 1) != 1)
            return false;
        // The poll count is checked after the one-second sleep, so at most 11 GETSTATUS polls run
        // before the controller must be idle.
        for (int polls = 0; dfuState != Dfu::kDfuIdle; ++polls) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (polls > 10 || in(3, 0, status, 6) != 6)
                return false;
            dfuState = status[4];
        }
        // One last GETSTATUS after idle matches the engine's request sequence.
        return in(3, 0, status, 6) == 6;
    }

private:
    // 0x21 and 0xA1 are class requests to the interface, host-to-device and device-to-host, with a
    // 5000 ms timeout. libusb returns the byte count or a negative error, which never equals a
    // valid length.
    int out(std::uint8_t request, std::uint16_t value, std::uint8_t* data, std::uint16_t length) {
        return libusb_control_transfer(m_handle, 0x21, request, value, 0, data, length, 5000);
    }
    int in(std::uint8_t request, std::uint16_t value, std::uint8_t* data, std::uint16_t length) {
        return libusb_control_transfer(m_handle, 0xA1, request, value, 0, data, length, 5000);
    }

    libusb_context* m_context = nullptr;
    libusb_device_handle* m_handle = nullptr;
    // Each DNLOAD copies its block here, and a length never exceeds kTransferSize.
    std::uint8_t m_block[kTransferSize];
};

void BM_BareLibusb(benchmark::State& state) {
    UsbfsController bench(std::uint32_t(state.range(0)));
    BareHost host(bench.controller->settings().vendorId, bench.controller->productId());
    if (!bench.listed() || !host) {
        state.SkipWithError("cannot open the controller through libusb");
        return;
    }
    for (auto _ : state) {
        if (!host.download(bench.image)) {
            state.SkipWithError("bare download failed");
            return;
        }
    }
}

// Real time is measured because the bwPollTimeout waits sleep rather than use CPU. It also appends
// "/real_time" to the names, which the pairs in main must match.
BENCHMARK(BM_EngineLibusb)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareLibusb)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return Lumo::Bench::runWithRatios(
        argc, argv,
        {{"BM_EngineLibusb/0/real_time", "BM_BareLibusb/0/real_time"},
         {"BM_EngineLibusb/5/real_time", "BM_BareLibusb/5/real_time"}});
}
