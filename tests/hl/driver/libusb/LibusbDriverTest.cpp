// The libusb driver for real, with no USB hardware: virtual controllers are
// shown to libusb through umockdev's sysfs and usbfs emulation, and the
// driver must answer the same requests the virtual driver answers.
#include "hl/driver/libusb/LibusbDriver.h"
#include "../DriverRequestChecks.h"
#include "gp/DeviceNotificationHelper.h"
#include "gp/TimeScale.h"
#include "hl/InterfaceClasses.h"
#include "hl/driver/AbandonedObjects.h"
#include "hl/driver/DriverEvents.h"
#include "hl/driver/DriverRegistry.h"
#include "support/UsbfsBridge.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>

using namespace Lumo::Lhl2;
using namespace Lumo::Lhl2::Testing;
namespace Err = Lumo::GP::Err;
using Lumo::GP::Guid;

namespace {

// Like VirtualBus, but each controller reaches libusb through a UsbfsBridge into a umockdev
// testbed that lives for the test.
class LibusbDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedScale = Lumo::GP::TimeScale::factor();
        Lumo::GP::TimeScale::setFactor(0.005);
        // The testbed first: libusb has to find the mocked sysfs and udev.
        m_testbed = umockdev_testbed_new();
        m_driver = std::make_shared<LibusbDriver>();
        ASSERT_TRUE(m_driver->isAvailable());
        DriverRegistry::instance().add(m_driver);
    }
    void TearDown() override {
        // The observer is cleared here too, because a test that stops at a failed assertion never
        // reaches its own setObserver(nullptr), and its lambda refers to that test's locals.
        DriverEvents::setObserver(nullptr);
        for (auto& c : m_controllers)
            c->unplug();
        // Controllers are unplugged before their bridges go, and the bridges go before the
        // controllers they reference.
        m_bridges.clear();
        m_controllers.clear();
        DriverRegistry::instance().remove(m_driver);
        m_driver.reset();
        // The testbed pointer can be null when a test has taken the testbed away to keep it alive.
        if (m_testbed)
            g_object_unref(m_testbed);
        Lumo::GP::TimeScale::setFactor(m_savedScale);
    }

    // The bridge is made before c->plug so the controller's appearance reaches the mocked sysfs.
    // port gives the "1-<port>" path segment, so controllers plugged together need distinct ports.
    std::shared_ptr<VirtualController> plug(VirtualControllerSettings s = {}, unsigned port = 1) {
        auto c = std::make_shared<VirtualController>(std::move(s));
        m_bridges.push_back(std::make_unique<UsbfsBridge>(m_testbed, c, port));
        m_controllers.push_back(c);
        c->plug();
        EXPECT_TRUE(waitUntilListed(*c, port));
        return c;
    }
    UsbfsBridge& bridge(std::size_t i = 0) { return *m_bridges.at(i); }

    // The path libusb's driver gives the controller as it is now.
    static std::string pathOf(const VirtualController& c, const Guid& g, unsigned port = 1) {
        // For example, a default runtime controller on port 1 gives
        // "usb#vid_3a7c&pid_0140&rev_0026#1-1#" followed by the GUID text. The whole path is
        // lowercased, GUID included.
        char head[64];
        std::snprintf(head, sizeof head, "usb#vid_%04x&pid_%04x&rev_%04x#1-%u#",
                      c.settings().vendorId, c.productId(), c.releaseNumber(), port);
        std::string path = head + g.toString();
        std::transform(path.begin(), path.end(), path.begin(), ::tolower);
        return path;
    }
    bool listed(const std::string& path) {
        // Lists under the generic USB device class, which every attached controller has.
        auto paths = m_driver->interfacePaths(InterfaceClasses::usbDevice());
        return std::find(paths.begin(), paths.end(), path) != paths.end();
    }
    // Waits (scaled) until the controller has settled on the bus and libusb
    // lists it as it is now.
    bool waitUntilListed(VirtualController& c, unsigned port = 1) {
        // Each round settles every bridge before looking. The path is built from the current
        // product id and release, which change with the mode, so after a detach or reboot the wait
        // ends only once the new attachment is listed.
        for (int i = 0; i < 2000; ++i) {
            for (auto& b : m_bridges)
                b->settle();
            if (c.isPresent() && listed(pathOf(c, InterfaceClasses::usbDevice(), port)))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    std::unique_ptr<DriverHandle> openDfu(const VirtualController& c, unsigned port = 1) {
        std::uint32_t error = 0;
        // Opens through the DriverRegistry, not the driver directly. On failure it reports the
        // error and returns an empty handle, which callers check.
        auto h = DriverRegistry::instance().open(pathOf(c, InterfaceClasses::controllerDfu(), port),
                                                 error);
        EXPECT_TRUE(h) << "open failed with " << error;
        return h;
    }

    UMockdevTestbed* m_testbed = nullptr;
    std::shared_ptr<LibusbDriver> m_driver;
    std::vector<std::shared_ptr<VirtualController>> m_controllers;
    std::vector<std::unique_ptr<UsbfsBridge>> m_bridges;
    double m_savedScale = 1;
};

// A controller that starts as its boot loader, listed with product 0x0142 and release 0 in the
// paths below.
VirtualControllerSettings dfuMode() {
    VirtualControllerSettings s;
    s.startInDfuMode = true;
    return s;
}

} // namespace

TEST_F(LibusbDriverTest, ListsDevicesByInterfaceClassWithTheirPaths) {
    // Nothing is listed before a controller is plugged.
    EXPECT_TRUE(m_driver->interfacePaths(InterfaceClasses::usbDevice()).empty());
    auto runtime = plug({}, 1);
    auto boot = plug(dfuMode(), 2);
    // The DFU class lists both controllers in port order: the runtime one with its own product and
    // release, and the boot loader with 0x0142 and 0000.
    EXPECT_EQ(m_driver->interfacePaths(InterfaceClasses::controllerDfu()),
              (std::vector<std::string>{
                  "usb#vid_3a7c&pid_0140&rev_0026#1-1#{7224fc92-a684-40ca-968b-6062d2713cb3}",
                  "usb#vid_3a7c&pid_0142&rev_0000#1-2#{7224fc92-a684-40ca-968b-6062d2713cb3}"}));
    EXPECT_EQ(m_driver->interfacePaths(InterfaceClasses::usbDevice()),
              (std::vector<std::string>{pathOf(*runtime, InterfaceClasses::usbDevice(), 1),
                                        pathOf(*boot, InterfaceClasses::usbDevice(), 2)}));
    EXPECT_EQ(m_driver->interfacePaths(InterfaceClasses::hid()),
              (std::vector<std::string>{pathOf(*runtime, InterfaceClasses::hid(), 1)}))
        << "the boot loader has no HID interface";
    EXPECT_TRUE(m_driver->interfacePaths(InterfaceClasses::controllerIap()).empty());
    EXPECT_TRUE(m_driver->interfacePaths(InterfaceClasses::controllerBd()).empty());

    std::uint32_t error = 0;
    // A path under a class the boot loader lacks does not open, and the error is kFileNotFound.
    EXPECT_FALSE(m_driver->open(pathOf(*boot, InterfaceClasses::hid(), 2), error));
    EXPECT_EQ(error, Err::kFileNotFound);
}

TEST_F(LibusbDriverTest, RuntimeModeAnswersIdentityDfuInformationAndHid) {
    VirtualControllerSettings s;
    auto c = plug(s);
    auto h = openDfu(*c);
    ASSERT_TRUE(h);
    checkIdentity(*h, s, s.productId, s.releaseNumber);
    // Mode 1 in the DFU info marks runtime mode, with the runtime transfer size.
    checkDfuInfo(*h, 1, s.attributes, s.runtimeTransferSize);
    HidAttributes hid;
    ASSERT_EQ(h->hidAttributes(hid), 0u);
    EXPECT_EQ(hid.vendorId, s.vendorId);
    EXPECT_EQ(hid.productId, s.productId);
    EXPECT_EQ(hid.versionNumber, s.releaseNumber);
    std::u16string serial;
    ASSERT_EQ(h->hidString(DriverHandle::eHidSerialNumber, serial), 0u);
    EXPECT_EQ(serial, u"VQ4-0001234");
    // Descriptor, DFU info and HID requests all ran without claiming any interface.
    EXPECT_TRUE(bridge().claimedInterfaces().empty())
        << "descriptor requests do not claim the DFU interface";
}

TEST_F(LibusbDriverTest, ControlTransfersReachTheDevice) {
    auto c = plug();
    auto h = openDfu(*c);
    ASSERT_TRUE(h);
    // GET_DESCRIPTOR (device) as a generic control transfer: direction in,
    // standard type, device recipient.
    std::uint8_t block[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 1, 0, 0, 18, 0};
    std::uint8_t device[18] = {};
    std::uint32_t bytes = 0;
    ASSERT_EQ(request(*h, IoControl::kControlTransfer, block, 16, device, 18, &bytes), 0u);
    EXPECT_EQ(bytes, 18u);
    EXPECT_EQ(std::vector<std::uint8_t>(device, device + 18), c->deviceDescriptor());
    // An unknown vendor request is stalled.
    std::uint8_t vendor[16] = {0, 2, 0, 0, 0, 0, 0, 0, 0, 0x42};
    EXPECT_EQ(request(*h, IoControl::kControlTransfer, vendor, 16, nullptr, 0), Err::kGenFailure);
    // Refused before it reaches the device: a buffer too small for wLength.
    EXPECT_EQ(request(*h, IoControl::kControlTransfer, block, 16, device, 4),
              Err::kInsufficientBuffer);
}

TEST_F(LibusbDriverTest, DetachReEnumeratesInDfuModeWithTheSameSerialNumber) {
    VirtualControllerSettings s;
    auto c = plug(s);
    auto runtime = openDfu(*c);
    // DETACH claims the DFU interface once, and the controller then re-enumerates in DFU mode.
    ASSERT_EQ(request(*runtime, IoControl::kDfuDetach, nullptr, 0, nullptr, 0), 0u);
    EXPECT_EQ(c->detachRequests(), 1u);
    EXPECT_EQ(bridge().claims(), 1u) << "claimed for the DFU request";
    ASSERT_TRUE(waitUntilListed(*c));
    ASSERT_EQ(c->mode(), VirtualController::eDfuMode);
    std::uint8_t buf[18];
    // Byte 4 set to 1 asks for the device descriptor; the handle opened on the runtime attachment
    // now answers kDeviceNotConnected to every request.
    EXPECT_EQ(request(*runtime, IoControl::kGetDescriptor, "\0\0\0\0\1\0\0\0", 8, buf, 18),
              Err::kDeviceNotConnected)
        << "a handle of the earlier attachment is dead";
    std::uint8_t info[7];
    EXPECT_EQ(request(*runtime, IoControl::kDfuInfo, nullptr, 0, info, 7),
              Err::kDeviceNotConnected);
    HidAttributes gone;
    EXPECT_EQ(runtime->hidAttributes(gone), Err::kDeviceNotConnected);
    // The dead handle is released before the boot loader's interface is opened.
    runtime.reset();
    auto dfu = openDfu(*c);
    ASSERT_TRUE(dfu);
    // The boot loader has product id two above the runtime one and its own release, but the same
    // manufacturer, product and serial strings.
    checkIdentity(*dfu, s, s.productId + 2, s.bootLoaderRelease);
    checkDfuInfo(*dfu, 2, s.attributes, s.dfuTransferSize);
    HidAttributes hid;
    EXPECT_NE(dfu->hidAttributes(hid), 0u) << "the boot loader has no HID interface";
}

TEST_F(LibusbDriverTest, DownloadManifestAndRebootIntoTheNewRelease) {
    VirtualControllerSettings s = dfuMode();
    // Two dfuDNBUSY polls per block make checkDownload's busy loop run for every block.
    s.busyPollsPerBlock = 2;
    auto c = plug(s);
    auto image = FirmwareImageLayout::makeImage(5000, 0x0027);
    auto h = openDfu(*c);
    ASSERT_NO_FATAL_FAILURE(checkDownload(*h, image, s.dfuTransferSize));
    // The zero-length block leads on to dfuMANIFEST (state 7) while the controller reboots.
    EXPECT_EQ(getStatus(*h).bState, 7) << "dfuMANIFEST while it reboots";
    h.reset();
    // The reboot shows up as a new attachment, listed once the controller is back in runtime mode
    // with release 0x0027 and the downloaded image in flash.
    ASSERT_TRUE(waitUntilListed(*c));
    EXPECT_EQ(c->mode(), VirtualController::eRuntime);
    EXPECT_EQ(c->releaseNumber(), 0x0027);
    EXPECT_EQ(c->flashImage(), image);
    EXPECT_TRUE(bridge().claimedInterfaces().empty()) << "released on close";
}

// A manifestation-tolerant controller stays on the bus after manifesting. Two more GET_STATUS
// calls in dfuMANIFEST bring it back to dfuIDLE (state 2), and only the DFU reset request sends it
// back to runtime mode.
TEST_F(LibusbDriverTest, TolerantControllerIsResetOutOfDfuMode) {
    VirtualControllerSettings s = dfuMode();
    s.attributes |= Dfu::kManifestationTolerant;
    auto c = plug(s);
    auto h = openDfu(*c);
    ASSERT_NO_FATAL_FAILURE(
        checkDownload(*h, FirmwareImageLayout::makeImage(3000, 0x0027), s.dfuTransferSize));
    EXPECT_EQ(getStatus(*h).bState, 7);
    EXPECT_EQ(getStatus(*h).bState, 7);
    EXPECT_EQ(getStatus(*h).bState, 2) << "manifested, back in dfuIDLE";
    EXPECT_EQ(request(*h, IoControl::kDfuReset, nullptr, 0, nullptr, 0), 0u);
    EXPECT_EQ(c->resetRequests(), 1u);
    h.reset();
    ASSERT_TRUE(waitUntilListed(*c));
    EXPECT_EQ(c->mode(), VirtualController::eRuntime);
    EXPECT_EQ(c->releaseNumber(), 0x0027);
}

TEST_F(LibusbDriverTest, BlockNumbersAreChecked) {
    auto h = openDfu(*plug(dfuMode()));
    checkBlockNumberIsChecked(*h);
    // In dfuERROR, ABORT is refused too.
    EXPECT_NE(request(*h, IoControl::kDfuAbort, nullptr, 0, nullptr, 0), 0u);
}

// Each fault has its own controller on ports 1 to 4, since all stay plugged until TearDown.
TEST_F(LibusbDriverTest, FaultsGiveTheVirtualDriversErrors) {
    std::uint8_t data[64] = {};
    auto block0 = dnloadBlock(0, data, 64);
    {
        VirtualControllerSettings s;
        s.faults.refuseDetach = true;
        // The handle from openDfu lives only until the end of this statement.
        EXPECT_EQ(request(*openDfu(*plug(s, 1), 1), IoControl::kDfuDetach, nullptr, 0, nullptr, 0),
                  Err::kGenFailure);
    }
    {
        VirtualControllerSettings s = dfuMode();
        s.faults.disconnectAtBlock = 0;
        auto c = plug(s, 2);
        auto h = openDfu(*c, 2);
        // Disconnecting at block 0 fails the DNLOAD with kDeviceNotConnected and takes the
        // controller off the bus.
        EXPECT_EQ(request(*h, IoControl::kDfuDownload, block0.data(), 8196, nullptr, 0),
                  Err::kDeviceNotConnected);
        EXPECT_FALSE(c->isPresent());
    }
    {
        VirtualControllerSettings s = dfuMode();
        s.faults.getStateFails = true;
        std::uint8_t state;
        EXPECT_EQ(request(*openDfu(*plug(s, 3), 3), IoControl::kDfuGetState, nullptr, 0, &state, 1),
                  Err::kGenFailure);
    }
    {
        // A short answer reaches the host with its own length, so the DFU
        // engine can tell it from a whole one.
        VirtualControllerSettings s = dfuMode();
        s.faults.shortAnswerAtBlock = 0;
        s.faults.shortAnswerBytes = 3;
        auto h = openDfu(*plug(s, 4), 4);
        ASSERT_EQ(request(*h, IoControl::kDfuDownload, block0.data(), 8196, nullptr, 0), 0u);
        std::uint8_t status[6];
        std::uint32_t bytes = 0;
        EXPECT_EQ(request(*h, IoControl::kDfuGetStatus, nullptr, 0, status, 6, &bytes), 0u);
        // GET_STATUS succeeds, but reports the 3 bytes the controller actually sent out of the 6
        // asked for.
        EXPECT_EQ(bytes, 3u);
    }
}

TEST_F(LibusbDriverTest, PendingRequestEndsWhenCancelledOrClosed) {
    VirtualControllerSettings s = dfuMode();
    s.faults.pendingAtBlock = 0;
    auto h = openDfu(*plug(s));
    checkPendingRequestEndsWhenCancelled(*h);

    // The handle still serves requests; one still pending when a handle
    // closes ends before the close returns.
    getStatus(*h);
    // A second controller on port 2 takes a request that will stay pending; closing its handle by
    // reset must end that request with kOperationAborted before reset returns.
    FirstBlockRequest pending;
    IoRequest& again = pending.request;
    auto s2 = dfuMode();
    s2.faults.pendingAtBlock = 0;
    auto other = openDfu(*plug(s2, 2), 2);
    ASSERT_EQ(other->submit(again), Err::kIoPending);
    other.reset();
    EXPECT_TRUE(again.isComplete());
    EXPECT_EQ(again.error(), Err::kOperationAborted);
}

TEST_F(LibusbDriverTest, KernelDriverIsDetachedOnlyWhereOneIsBound) {
    VirtualControllerSettings s;
    auto c = plug(s);
    std::uint8_t dfuNumber = c->dfuInterface()->interfaceNumber;
    // usbhid is bound to interface 0, the HID interface, not the DFU one.
    bridge().bindKernelDriver(0, "usbhid");
    {
        auto h = openDfu(*c);
        std::uint8_t state = 0;
        // Runtime mode stalls GET_STATE, but the DFU interface was still claimed for it without
        // disconnecting the HID driver.
        ASSERT_EQ(request(*h, IoControl::kDfuGetState, nullptr, 0, &state, 1), Err::kGenFailure)
            << "runtime mode stalls GET_STATE, but the interface was claimed";
        EXPECT_EQ(bridge().claimedInterfaces(), std::vector<unsigned>{dfuNumber});
        EXPECT_EQ(bridge().kernelDriverDisconnects(), 0u);
        EXPECT_TRUE(bridge().kernelDriverBound(0)) << "the HID interface is left alone";
    }
    // A kernel driver is now bound to the DFU interface itself; the request detaches it once, and
    // closing the handle at the end of the scope binds it again.
    bridge().bindKernelDriver(dfuNumber, "holder");
    {
        auto h = openDfu(*c);
        std::uint8_t state = 0;
        request(*h, IoControl::kDfuGetState, nullptr, 0, &state, 1);
        EXPECT_EQ(bridge().kernelDriverDisconnects(), 1u);
        EXPECT_FALSE(bridge().kernelDriverBound(dfuNumber));
    }
    EXPECT_TRUE(bridge().kernelDriverBound(dfuNumber)) << "given back on close";
    EXPECT_TRUE(bridge().claimedInterfaces().empty());
}

// Events arrive on another thread, so they are collected under a lock. The test waits up to 2000
// rounds of 1 ms for the three arrivals, then for three removals after the unplug.
TEST_F(LibusbDriverTest, HotplugArrivalsAndRemovalsReachTheNotificationEntry) {
    ASSERT_TRUE(m_driver->hasHotplug());
    EXPECT_TRUE(Lumo::GP::DeviceNotificationHelper::instance().usbDeviceEventsClaimed())
        << "the system's own USB device events are left out, so arrivals come once";
    std::mutex lock;
    std::vector<std::tuple<bool, Guid, std::string>> events;
    DriverEvents::setObserver([&](bool arrival, const Guid& g, const std::string& path) {
        std::lock_guard guard(lock);
        events.emplace_back(arrival, g, path);
    });
    auto eventCount = [&] {
        std::lock_guard guard(lock);
        return events.size();
    };
    auto c = plug();
    auto paths = m_driver->interfacePaths(InterfaceClasses::usbDevice());
    for (int i = 0; i < 2000 && eventCount() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    c->unplug();
    bridge().settle();
    for (int i = 0; i < 2000 && eventCount() < 6; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    DriverEvents::setObserver(nullptr);

    std::lock_guard guard(lock);
    using E = std::tuple<bool, Guid, std::string>;
    std::vector<E> expected;
    // The expected order is the usbDevice, DFU and HID classes on arrival, then the same order on
    // removal, each with its port-1 path.
    for (bool arrival : {true, false})
        for (const Guid& g : {InterfaceClasses::usbDevice(), InterfaceClasses::controllerDfu(),
                              InterfaceClasses::hid()})
            expected.emplace_back(arrival, g, pathOf(*c, g));
    EXPECT_EQ(events, expected);
    // After the removal nothing is listed.
    EXPECT_TRUE(m_driver->interfacePaths(InterfaceClasses::usbDevice()).empty());
}

TEST_F(LibusbDriverTest, PendingRequestEndsWhenTheDeviceLeaves) {
    VirtualControllerSettings s = dfuMode();
    s.faults.pendingAtBlock = 0;
    auto c = plug(s);
    auto h = openDfu(*c);
    FirstBlockRequest pending;
    IoRequest& r = pending.request;
    ASSERT_EQ(h->submit(r), Err::kIoPending);
    c->unplug();
    bridge().settle();
    // Unplugging completes the pending request with kDeviceNotConnected, which is waited for up to
    // 5 seconds.
    ASSERT_TRUE(r.completion().waitFor(std::chrono::seconds(5)));
    EXPECT_EQ(r.error(), Err::kDeviceNotConnected);
}

// A transfer the system never gives back, even once cancelled: the request
// ends at the cancel, and closing the handle returns after its limit instead
// of hanging; the handle is kept open, out of harm's way.
TEST_F(LibusbDriverTest, CloseNeverHangsOnATransferThatNeverEnds) {
    VirtualControllerSettings s = dfuMode();
    s.faults.pendingAtBlock = 0;
    auto h = openDfu(*plug(s));
    // The bridge now keeps discarded URBs and never gives them back, so the pending transfer
    // outlives its cancel.
    bridge().keepDiscardedUrbs();
    FirstBlockRequest pending;
    IoRequest& r = pending.request;
    ASSERT_EQ(h->submit(r), Err::kIoPending);
    EXPECT_EQ(h->cancel(r), 0u);
    EXPECT_TRUE(r.isComplete()) << "ended at the cancel";
    EXPECT_EQ(r.error(), Err::kOperationAborted);
    const std::size_t kept = AbandonedObjects::count();
    h.reset();
    // Closing gives up on the transfer after its limit and hands the handle to AbandonedObjects,
    // adding exactly one entry.
    EXPECT_EQ(AbandonedObjects::count(), kept + 1);
    // The kept handle's libusb session goes on asking the device about the
    // transfer; the fake device must outlive it, as a real one would.
    AbandonedObjects::keep(std::move(m_bridges.back()));
    m_bridges.pop_back();
    // The function-local static takes the testbed out of m_testbed, so TearDown does not unref it
    // and it stays alive for the rest of the process.
    [[maybe_unused]] static UMockdevTestbed* keptTestbed = nullptr;
    keptTestbed = std::exchange(m_testbed, nullptr);
}
