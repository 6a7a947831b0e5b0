/*
 * Tests USBDevice against virtual controllers: opening a controller's DFU interface, identity kept
 * after close or a failed open, and control transfers. It also covers how ioControl waits: a
 * timeout that cancels and traces, a caller's cancel event, delayed completion, concurrent threads
 * sharing one device, and a driver whose cancel never ends the request. Tests that trace turn on
 * the threshold, the USBDevice channel and LUMO_DEBUG_OUTPUT, then compare the captured stderr.
 * TearDown undoes all three before the base TearDown, so later tests start without tracing.
 */
#include "hl/USBDevice.h"
#include "VirtualBus.h"
#include "gp/ErrorCodes.h"
#include "gp/Trace.h"
#include "gp/WaitEvent.h"
#include "hl/InterfaceClasses.h"
#include "hl/driver/AbandonedObjects.h"
#include "hl/driver/IoControlCodes.h"

#include <cstdlib>
#include <thread>

using namespace Lumo::Lhl2;
using namespace Lumo::Lhl2::Testing;
namespace Err = Lumo::GP::Err;
using Lumo::GP::Trace;

namespace {

class USBDeviceTest : public VirtualBus {
protected:
    // Builds the handle from the path the virtual driver gives the controller's DFU interface
    // class.
    USBDeviceOSHandle dfuPath(const VirtualController& c) {
        return USBDeviceOSHandle::fromPath(
            VirtualDriver::pathOf(c, InterfaceClasses::controllerDfu()));
    }
    void TearDown() override {
        Trace::setThreshold(Trace::kDefaultThreshold);
        Trace::disableAllChannels();
        unsetenv("LUMO_DEBUG_OUTPUT");
        VirtualBus::TearDown();
    }
};

} // namespace

// Close clears the path but leaves the identity read at open. A second close on a closed device
// leaves it closed.
TEST_F(USBDeviceTest, OpenReadsTheIdentityAndCloseKeepsIt) {
    VirtualControllerSettings s;
    auto c = plug(s);
    USBDevice device;
    ASSERT_TRUE(device.open(dfuPath(*c)));
    EXPECT_TRUE(device.isOpen());
    EXPECT_EQ(device.identity().serialNumber, s.serialNumber);
    EXPECT_EQ(device.identity().releaseNumber, s.releaseNumber);
    device.close();
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.path(), "");
    EXPECT_EQ(device.identity().serialNumber, s.serialNumber);
    device.close();
    EXPECT_FALSE(device.isOpen());
}

// The failing open lets go of the open handle, yet path and identity still describe the earlier
// device.
TEST_F(USBDeviceTest, FailedOpenLeavesPathAndIdentity) {
    auto c = plug();
    USBDevice device;
    ASSERT_TRUE(device.open(dfuPath(*c)));
    std::string path = device.path();
    EXPECT_FALSE(device.open(USBDeviceOSHandle{"virtual#vid_0000&pid_0000&rev_0000#x#{}"}));
    EXPECT_FALSE(device.isOpen()) << "the previous handle was let go";
    EXPECT_EQ(device.path(), path);
    EXPECT_EQ(device.identity().productId, c->productId());
}

TEST_F(USBDeviceTest, ControlTransfers) {
    VirtualControllerSettings s;
    s.attributes = Dfu::kCanDownload; // DETACH then waits for a reset: it stays on the bus
    auto c = plug(s);
    USBDevice device;
    ASSERT_TRUE(device.open(dfuPath(*c)));
    std::uint8_t d[64] = {};
    // Fields are bmRequestType, bRequest, wValue, wIndex, wLength and data. 0x80/6/0x0100 is the
    // standard GET_DESCRIPTOR for the device descriptor, so 18 of the 64 bytes come back.
    USBDevice::tSetup get{0x80, 6, 0x0100, 0, 64, d};
    ASSERT_EQ(device.controlTransfer(get), 0u);
    EXPECT_EQ(get.transferred, 18u) << "device to host reports the bytes returned";
    EXPECT_EQ(d[0], 18);
    // wLength 0 with a data pointer sends only the request block: a DETACH.
    USBDevice::tSetup detach{0x21, 0, 1000, 1, 0, d};
    EXPECT_EQ(device.controlTransfer(detach), 0u);
    // The controller counts each DETACH it receives.
    EXPECT_EQ(c->detachRequests(), 1u);
    // Host to device with data goes out as block + data.
    std::uint8_t payload[4] = {1, 2, 3, 4};
    USBDevice::tSetup unknown{0x21, 0x42, 0, 1, 4, payload};
    // bRequest 0x42 is unknown to the controller; its stall comes back as kGenFailure.
    EXPECT_EQ(device.controlTransfer(unknown), Err::kGenFailure) << "stalled";
}

// With pendingAtBlock 0, the first DNLOAD never completes, so ioControl with its default timeout
// gives up, cancels and traces the timeout.
TEST_F(USBDeviceTest, PendingRequestTimesOutIsCancelledAndTraced) {
    VirtualControllerSettings s;
    s.startInDfuMode = true;
    s.faults.pendingAtBlock = 0;
    auto c = plug(s);
    USBDevice device;
    ASSERT_TRUE(device.open(dfuPath(*c)));
    Trace::setThreshold(1);
    Trace::enableChannel("USBDevice");
    setenv("LUMO_DEBUG_OUTPUT", "1", 1);
    std::vector<std::uint8_t> block(IoControl::kDownloadBlockSize, 0);
    // DNLOAD blocks hold the block number in bytes 0-1 and the data length in bytes 2-3, so this
    // declares 8 data bytes.
    block[2] = 8;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(device.ioControl(IoControl::kDfuDownload, block.data(), 8196, nullptr, 0, nullptr),
              Err::kWaitTimeout);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "USBDevice: deviceIoControl timed out after 500 ms)\n");
    std::uint8_t state = 0;
    // After the cancel, a GET_STATE on the same thread succeeds, showing the per-thread request
    // record was reclaimed.
    EXPECT_EQ(device.ioControl(IoControl::kDfuGetState, nullptr, 0, &state, 1, nullptr), 0u)
        << "the thread's record is usable again";
}

// The cancel event is already set, so ioControl returns kCancelled instead of waiting the 60000
// given, and no timeout line is traced.
TEST_F(USBDeviceTest, SignalledCancelEventReturns1223WithoutTimeoutTrace) {
    VirtualControllerSettings s;
    s.startInDfuMode = true;
    s.faults.pendingAtBlock = 0;
    auto c = plug(s);
    USBDevice device;
    ASSERT_TRUE(device.open(dfuPath(*c)));
    Trace::setThreshold(1);
    Trace::enableChannel("USBDevice");
    setenv("LUMO_DEBUG_OUTPUT", "1", 1);
    Lumo::GP::WaitEvent cancel;
    cancel.set();
    std::vector<std::uint8_t> block(IoControl::kDownloadBlockSize, 0);
    block[2] = 8;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(device.ioControl(IoControl::kDfuDownload, block.data(), 8196, nullptr, 0, nullptr,
                               60000, &cancel),
              Err::kCancelled);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// requestLatency delays each completion by 100 ms; ioControl waits for it and reports all 7 DFU
// info bytes, with mode 1 in byte 0.
TEST_F(USBDeviceTest, DelayedCompletionIsWaitedFor) {
    VirtualControllerSettings s;
    s.requestLatency = std::chrono::milliseconds(100);
    auto c = plug(s);
    USBDevice device;
    ASSERT_TRUE(device.open(dfuPath(*c)));
    std::uint8_t info[7] = {};
    std::uint32_t bytes = 0;
    EXPECT_EQ(device.ioControl(IoControl::kDfuInfo, nullptr, 0, info, 7, &bytes), 0u);
    EXPECT_EQ(bytes, 7u);
    EXPECT_EQ(info[0], 1);
}

// Four threads issue 100 GET_DESCRIPTOR requests each through one device, and each thread counts
// its own failures in its own slot.
TEST_F(USBDeviceTest, ConcurrentRequestsFromSeveralThreadsNeverCross) {
    VirtualControllerSettings s;
    s.requestLatency = std::chrono::milliseconds(1);
    auto c = plug(s);
    USBDevice device;
    ASSERT_TRUE(device.open(dfuPath(*c)));
    // Each thread reads a different descriptor into its own buffer and checks
    // that it got its own answer every time.
    auto worker = [&](int which, int& failures) {
        for (int i = 0; i < 100; ++i) {
            // Byte 4 is the descriptor type, byte 5 the index and bytes 6-7 the language 0x0409.
            // Thread 0 asks for the 18-byte device descriptor, and threads 1 to 3 ask for string
            // descriptors 1 to 3.
            std::uint8_t req[8] = {
                0, 0, 0, 0, std::uint8_t(which == 0 ? 1 : 3), std::uint8_t(which), 0x09, 0x04};
            std::uint8_t out[258] = {};
            std::uint32_t bytes = 0;
            std::uint32_t e =
                device.ioControl(IoControl::kGetDescriptor, req, 8, out, 258, &bytes, 60000);
            // A string answer counts as right when it has type 3 and exactly as many bytes as its
            // own bLength.
            bool ok = e == 0 &&
                      (which == 0 ? bytes == 18 && out[1] == 1 : out[1] == 3 && bytes == out[0]);
            if (!ok)
                ++failures;
        }
    };
    int failures[4] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(worker, t, std::ref(failures[t]));
    for (auto& t : threads)
        t.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}

namespace {

// A driver that breaks its promise: a cancel does not end the request, and
// the request stays pending for good.
class StuckDriver : public DeviceDriver {
public:
    static constexpr const char* kPath = "stuck#vid_3a7c&pid_0142&rev_0000#1#{x}";
    std::string name() const override { return "stuck"; }
    std::vector<std::string> interfacePaths(const Lumo::GP::Guid&) override { return {kPath}; }
    std::unique_ptr<DriverHandle> open(const std::string&, std::uint32_t& error) override {
        error = 0;
        return std::make_unique<Handle>();
    }

private:
    struct Handle : DriverHandle {
        // DNLOAD is left pending and never completed; every other request completes at once with
        // kNotSupported.
        std::uint32_t submit(IoRequest& r) override {
            if (r.code == IoControl::kDfuDownload)
                return Err::kIoPending; // never completed
            r.complete(Err::kNotSupported, 0);
            return Err::kNotSupported;
        }
        // The cancel reports an error and leaves the request pending.
        std::uint32_t cancel(IoRequest&) override { return Err::kInvalidHandle; }
        std::uint32_t hidAttributes(HidAttributes&) override { return Err::kNotSupported; }
        std::uint32_t hidString(eHidString, std::u16string&) override { return Err::kNotSupported; }
    };
};

} // namespace

// ioControl times out and its cancel fails. The trace then gives the driver's error and says the
// record is dropped, AbandonedObjects gains exactly one entry, and the next request gets the
// driver's kNotSupported on a fresh record.
TEST_F(USBDeviceTest, CancelThatNeverEndsTheRequestIsWaitedForOnlySoLong) {
    auto driver = std::make_shared<StuckDriver>();
    DriverRegistry::instance().add(driver);
    USBDevice device;
    ASSERT_TRUE(device.open(USBDeviceOSHandle{StuckDriver::kPath}));
    Trace::setThreshold(1);
    Trace::enableChannel("USBDevice");
    setenv("LUMO_DEBUG_OUTPUT", "1", 1);
    std::vector<std::uint8_t> block(IoControl::kDownloadBlockSize, 0);
    // The count is taken first, because AbandonedObjects is process-wide and may already hold
    // entries.
    const std::size_t abandoned = AbandonedObjects::count();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(device.ioControl(IoControl::kDfuDownload, block.data(), 8196, nullptr, 0, nullptr),
              Err::kWaitTimeout);
    std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("the driver could not cancel the request (error 6)"), std::string::npos)
        << "the driver's own error code: " << trace;
    EXPECT_NE(trace.find("its record is dropped"), std::string::npos) << trace;
    EXPECT_EQ(AbandonedObjects::count(), abandoned + 1) << "the record stays with the driver";
    std::uint8_t state = 0;
    EXPECT_EQ(device.ioControl(IoControl::kDfuGetState, nullptr, 0, &state, 1, nullptr),
              Err::kNotSupported)
        << "the next request runs on a new record";
    device.close();
    // The stuck driver is removed so later tests in the process do not see its path.
    DriverRegistry::instance().remove(driver);
}
