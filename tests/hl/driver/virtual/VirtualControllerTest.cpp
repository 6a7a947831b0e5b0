/*
 * Drives the virtual controller through the driver registry and checks how it behaves as a DFU
 * device: runtime identity, DETACH and re-enumeration into the boot loader, download and
 * manifestation, the fault knobs, arrival and removal events, and an unplug that lands during a
 * reboot. The fixture builds on VirtualBus, which plugs controllers and owns the driver in
 * m_driver, and on the request checks shared with other driver tests. A handle belongs to one
 * attachment, so after each re-enumeration a test waits with waitFor and then opens a new handle
 * with openDfu.
 */
#include "../../VirtualBus.h"
#include "../DriverRequestChecks.h"
#include "hl/InterfaceClasses.h"
#include "hl/driver/DriverEvents.h"
#include "hl/driver/virtual/VirtualDriverHandle.h"

#include <mutex>

using namespace Lumo::Lhl2;
using namespace Lumo::Lhl2::Testing;
namespace Err = Lumo::GP::Err;

namespace {

class VirtualControllerTest : public VirtualBus {
protected:
    // The controller's DFU interface, opened through the registry.
    std::unique_ptr<DriverHandle> openDfu(const VirtualController& c) {
        c.productId(); // the path follows the current mode
        std::uint32_t error = 0;
        auto h = DriverRegistry::instance().open(
            VirtualDriver::pathOf(c, InterfaceClasses::controllerDfu()), error);
        // A failed open records only a non-fatal failure, with the registry's error code in the
        // message, and returns the empty handle.
        EXPECT_TRUE(h) << "open failed with " << error;
        return h;
    }
    // Waits (scaled) until the controller is back on the bus in the mode.
    bool waitFor(VirtualController& c, VirtualController::eMode mode) {
        // Up to 1000 rounds, each with a real 1 ms sleep. Presence and mode are checked together
        // because during a re-enumeration the controller is gone for a while and, before that,
        // still present in its old mode.
        for (int i = 0; i < 1000; ++i) {
            c.settle();
            if (c.isPresent() && c.mode() == mode)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

} // namespace

TEST_F(VirtualControllerTest, RuntimeModeAnswersIdentityAndDfuInformation) {
    VirtualControllerSettings s;
    auto c = plug(s);
    auto h = openDfu(*c);
    ASSERT_TRUE(h);
    checkIdentity(*h, s, s.productId, s.releaseNumber);
    // In runtime mode the DFU information is checked with 1 and the runtime transfer size; in DFU
    // mode the same check below uses 2 and the DFU transfer size.
    checkDfuInfo(*h, 1, s.attributes, s.runtimeTransferSize);
    HidAttributes hid;
    ASSERT_EQ(h->hidAttributes(hid), 0u);
    EXPECT_EQ(hid.productId, s.productId);
}

TEST_F(VirtualControllerTest, DetachReEnumeratesInDfuModeWithTheSameSerialNumber) {
    VirtualControllerSettings s;
    auto c = plug(s);
    auto runtime = openDfu(*c);
    // With the default settings the controller leaves after DETACH and comes back in DFU mode by
    // itself, which waitFor observes.
    ASSERT_EQ(request(*runtime, IoControl::kDfuDetach, nullptr, 0, nullptr, 0), 0u);
    ASSERT_TRUE(waitFor(*c, VirtualController::eDfuMode));
    std::uint8_t buf[18];
    EXPECT_EQ(request(*runtime, IoControl::kGetDescriptor, "\0\0\0\0\1\0\0\0", 8, buf, 18),
              Err::kDeviceNotConnected)
        << "a handle of the earlier attachment is dead";
    // The new attachment needs its own handle; its identity shows the boot loader's product id,
    // the runtime one plus 2, and the boot loader release.
    auto dfu = openDfu(*c);
    ASSERT_TRUE(dfu);
    checkIdentity(*dfu, s, s.productId + 2, s.bootLoaderRelease);
    checkDfuInfo(*dfu, 2, s.attributes, s.dfuTransferSize);
    HidAttributes hid;
    EXPECT_NE(dfu->hidAttributes(hid), 0u) << "the boot loader has no HID interface";
}

TEST_F(VirtualControllerTest, DownloadManifestAndRebootIntoTheNewRelease) {
    VirtualControllerSettings s;
    s.startInDfuMode = true;
    s.busyPollsPerBlock = 2;
    auto c = plug(s);
    // The image carries release 0x0027, which releaseNumber reports once the new firmware runs.
    auto image = FirmwareImageLayout::makeImage(5000, 0x0027);
    auto h = openDfu(*c);
    ASSERT_NO_FATAL_FAILURE(checkDownload(*h, image, s.dfuTransferSize));
    Status m = getStatus(*h);
    EXPECT_EQ(m.bState, 7) << "dfuMANIFEST while it reboots";
    EXPECT_EQ(m.bStatus, 0);
    // With default attributes and no manifestWaitsForReset the controller reboots by itself,
    // without a reset from the host.
    ASSERT_TRUE(waitFor(*c, VirtualController::eRuntime));
    EXPECT_EQ(c->releaseNumber(), 0x0027);
    EXPECT_EQ(c->flashImage(), image);
}

// Controllers that stay on the bus after manifesting: a tolerant one goes
// back to dfuIDLE, one that is not tolerant may wait in dfuMANIFEST-WAIT-RESET
// instead of rebooting by itself. The host's reset then starts the new
// firmware.
TEST_F(VirtualControllerTest, ControllersStayingAfterManifestationBootOnTheHostsReset) {
    for (bool tolerant : {true, false}) {
        VirtualControllerSettings s;
        s.startInDfuMode = true;
        if (tolerant)
            s.attributes |= Dfu::kManifestationTolerant;
        else
            s.manifestWaitsForReset = true;
        s.location = tolerant ? "tolerant" : "waiting";
        auto c = plug(s);
        auto image = FirmwareImageLayout::makeImage(3000, 0x0027);
        auto h = openDfu(*c);
        ASSERT_NO_FATAL_FAILURE(checkDownload(*h, image, s.dfuTransferSize));
        // Two status polls still report 7; the third is where the state moves on, to 2 for the
        // tolerant controller and to 8 for the waiting one.
        EXPECT_EQ(getStatus(*h).bState, 7);
        EXPECT_EQ(getStatus(*h).bState, 7);
        EXPECT_EQ(getStatus(*h).bState, tolerant ? 2 : 8)
            << (tolerant ? "back in dfuIDLE" : "dfuMANIFEST-WAIT-RESET");
        // Only the DFU reset below makes either controller boot the new firmware.
        c->settle();
        EXPECT_TRUE(c->isPresent()) << "it does not reboot by itself";
        EXPECT_EQ(request(*h, IoControl::kDfuReset, nullptr, 0, nullptr, 0), 0u);
        ASSERT_TRUE(waitFor(*c, VirtualController::eRuntime));
        EXPECT_EQ(c->releaseNumber(), 0x0027);
    }
}

TEST_F(VirtualControllerTest, CorruptImageFailsManifestationAndStaysInTheBootLoader) {
    VirtualControllerSettings s;
    s.startInDfuMode = true;
    auto c = plug(s);
    auto image = FirmwareImageLayout::makeImage(3000, 0x0027);
    // Flipping byte 2000 of the 3000-byte image makes manifestation fail, so the status shows
    // state 10 with kErrFirmware.
    image[2000] ^= 0xFF;
    auto h = openDfu(*c);
    ASSERT_NO_FATAL_FAILURE(checkDownload(*h, image, s.dfuTransferSize));
    Status m = getStatus(*h);
    EXPECT_EQ(m.bState, 10);
    EXPECT_EQ(m.bStatus, Dfu::kErrFirmware);
    EXPECT_EQ(request(*h, IoControl::kDfuReset, nullptr, 0, nullptr, 0), 0u);
    ASSERT_TRUE(waitFor(*c, VirtualController::eDfuMode)) << "no valid application to start";
}

TEST_F(VirtualControllerTest, BlockNumbersAreChecked) {
    VirtualControllerSettings s;
    s.startInDfuMode = true;
    auto c = plug(s);
    auto h = openDfu(*c);
    checkBlockNumberIsChecked(*h);
    EXPECT_NE(request(*h, IoControl::kDfuAbort, nullptr, 0, nullptr, 0), 0u);
}

TEST_F(VirtualControllerTest, FaultKnobs) {
    std::uint8_t data[64] = {};
    auto block0 = dnloadBlock(0, data, 64);
    {
        // Each block below plugs a fresh controller with one fault knob set and checks where the
        // fault shows.
        VirtualControllerSettings s;
        s.faults.refuseDetach = true;
        auto c = plug(s);
        EXPECT_EQ(request(*openDfu(*c), IoControl::kDfuDetach, nullptr, 0, nullptr, 0),
                  Err::kGenFailure);
    }
    {
        VirtualControllerSettings s;
        s.startInDfuMode = true;
        s.location = "errorport";
        s.faults.errorStatusAtBlock = 0;
        auto h = openDfu(*plug(s));
        // The download itself is accepted; the fault shows only in the next status, as kErrWrite
        // in state 10.
        EXPECT_EQ(request(*h, IoControl::kDfuDownload, block0.data(), 8196, nullptr, 0), 0u);
        Status st = getStatus(*h);
        EXPECT_EQ(st.bStatus, Dfu::kErrWrite);
        EXPECT_EQ(st.bState, 10);
    }
    {
        VirtualControllerSettings s;
        s.startInDfuMode = true;
        s.location = "unplugport";
        s.faults.disconnectAtBlock = 0;
        auto c = plug(s);
        auto h = openDfu(*c);
        // Here the download request itself fails, and the controller has left the bus by the time
        // it returns.
        EXPECT_EQ(request(*h, IoControl::kDfuDownload, block0.data(), 8196, nullptr, 0),
                  Err::kDeviceNotConnected);
        EXPECT_FALSE(c->isPresent());
    }
    {
        VirtualControllerSettings s;
        s.startInDfuMode = true;
        s.location = "stateport";
        s.faults.getStateFails = true;
        std::uint8_t state;
        EXPECT_EQ(request(*openDfu(*plug(s)), IoControl::kDfuGetState, nullptr, 0, &state, 1),
                  Err::kGenFailure);
    }
}

// Faults layered on the DFU state machine: a short answer cuts only what the
// host gets (the status request still moves the state on); an early
// manifestation is the state machine taking a data block for the end of the
// image, so the next block is refused.
TEST_F(VirtualControllerTest, ShortAnswersAndEarlyManifestation) {
    std::uint8_t data[64] = {};
    auto block0 = dnloadBlock(0, data, 64), block1 = dnloadBlock(1, data, 64);
    std::uint8_t answer[6] = {};
    std::uint32_t bytes = 0;
    {
        VirtualControllerSettings s;
        s.startInDfuMode = true;
        s.busyPollsPerBlock = 0;
        s.faults.shortAnswerAtBlock = 1;
        s.faults.shortAnswerBytes = 2;
        s.location = "short-status";
        auto h = openDfu(*plug(s));
        ASSERT_EQ(request(*h, IoControl::kDfuDownload, block0.data(), 8196, nullptr, 0), 0u);
        // After block 0 the status answer is whole; the cut applies from block 1 on, to its first
        // answer only.
        ASSERT_EQ(request(*h, IoControl::kDfuGetStatus, nullptr, 0, answer, 6, &bytes), 0u);
        EXPECT_EQ(bytes, 6u);
        ASSERT_EQ(request(*h, IoControl::kDfuDownload, block1.data(), 8196, nullptr, 0), 0u);
        ASSERT_EQ(request(*h, IoControl::kDfuGetStatus, nullptr, 0, answer, 6, &bytes), 0u);
        EXPECT_EQ(bytes, 2u) << "the first answer after block 1";
        Status after = getStatus(*h);
        EXPECT_EQ(after.bState, Dfu::kDnloadIdle) << "the cut request moved the state on";
    }
    {
        VirtualControllerSettings s;
        s.startInDfuMode = true;
        // Left at its default, shortAnswerBytes cuts the answer after block 0 to no bytes, and
        // state keeps its 0xEE marker to show nothing was written.
        s.faults.shortAnswerAtBlock = 0;
        s.location = "empty-state";
        auto h = openDfu(*plug(s));
        ASSERT_EQ(request(*h, IoControl::kDfuDownload, block0.data(), 8196, nullptr, 0), 0u);
        std::uint8_t state = 0xEE;
        ASSERT_EQ(request(*h, IoControl::kDfuGetState, nullptr, 0, &state, 1, &bytes), 0u);
        EXPECT_EQ(bytes, 0u);
        EXPECT_EQ(state, 0xEE) << "nothing written beyond the answer";
        // The next answer is whole again and shows kDnloadSync.
        ASSERT_EQ(request(*h, IoControl::kDfuGetState, nullptr, 0, &state, 1, &bytes), 0u);
        EXPECT_EQ(bytes, 1u);
        EXPECT_EQ(state, Dfu::kDnloadSync);
    }
    {
        VirtualControllerSettings s;
        s.startInDfuMode = true;
        s.attributes |= Dfu::kManifestationTolerant;
        // The tolerant controller takes block 0 as the end of the image, so status reports OK in
        // kManifest and block 1 is refused.
        s.faults.manifestAfterBlock = 0;
        s.location = "early-manifest";
        auto h = openDfu(*plug(s));
        ASSERT_EQ(request(*h, IoControl::kDfuDownload, block0.data(), 8196, nullptr, 0), 0u);
        Status m = getStatus(*h);
        EXPECT_EQ(m.bStatus, 0);
        EXPECT_EQ(m.bState, Dfu::kManifest);
        EXPECT_NE(request(*h, IoControl::kDfuDownload, block1.data(), 8196, nullptr, 0), 0u)
            << "no further block while it manifests";
    }
}

TEST_F(VirtualControllerTest, PendingRequestCompletesOnlyWhenCancelled) {
    VirtualControllerSettings s;
    s.startInDfuMode = true;
    s.faults.pendingAtBlock = 0;
    auto h = openDfu(*plug(s));
    checkPendingRequestEndsWhenCancelled(*h);
}

TEST_F(VirtualControllerTest, ArrivalsAndRemovalsAreRaisedForEachInterfaceClass) {
    std::mutex lock;
    std::vector<std::pair<bool, std::string>> events;
    // The observer may be called from another thread, so its appends and the final read share the
    // mutex.
    DriverEvents::setObserver([&](bool arrival, const Lumo::GP::Guid&, const std::string& path) {
        std::lock_guard g(lock);
        events.emplace_back(arrival, path);
    });
    VirtualControllerSettings s;
    auto c = plug(s);
    auto paths = m_driver->interfacePaths(InterfaceClasses::controllerDfu());
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0],
              "virtual#vid_3a7c&pid_0140&rev_0026#port1#{7224fc92-a684-40ca-968b-6062d2713cb3}");
    c->unplug();
    // The observer is removed before the events are read, so the vector no longer grows while it
    // is checked.
    DriverEvents::setObserver(nullptr);
    std::lock_guard g(lock);
    // The first event must be an arrival, the last a removal, and the second must carry the DFU
    // path.
    ASSERT_EQ(events.size(), 6u) << "usb device, DFU and HID interfaces, in and out";
    EXPECT_TRUE(events[0].first);
    EXPECT_FALSE(events[5].first);
    EXPECT_EQ(events[1].second, paths[0]);
    EXPECT_TRUE(m_driver->interfacePaths(InterfaceClasses::controllerDfu()).empty());
}

// Without bitWillDetach the controller waits after DETACH for the host's USB
// reset: only a reset within wDetachTimeOut starts the boot loader.
TEST_F(VirtualControllerTest, ControllerWithoutWillDetachWaitsForTheHostsReset) {
    for (bool inTime : {true, false}) {
        VirtualControllerSettings s;
        // The complement is cast back to a byte before masking, leaving every attribute but
        // kWillDetach.
        s.attributes &= std::uint8_t(~Dfu::kWillDetach);
        s.detachTimeout = 1000;
        s.location = inTime ? "in-time" : "late";
        auto c = plug(s);
        auto h = openDfu(*c);
        ASSERT_EQ(request(*h, IoControl::kDfuDetach, nullptr, 0, nullptr, 0), 0u);
        c->settle();
        EXPECT_TRUE(c->isPresent() && c->mode() == VirtualController::eRuntime)
            << "still attached after DETACH";
        if (!inTime) // past wDetachTimeOut, which never runs shorter than a request may take
            std::this_thread::sleep_for(DriverHandle::answerWait(std::chrono::milliseconds(1000)) +
                                        std::chrono::milliseconds(50));
        // The reset is accepted either way; only whether it came in time decides the mode after
        // re-enumeration.
        EXPECT_EQ(request(*h, IoControl::kDfuReset, nullptr, 0, nullptr, 0), 0u);
        auto expected = inTime ? VirtualController::eDfuMode : VirtualController::eRuntime;
        ASSERT_TRUE(waitFor(*c, expected)) << s.location;
        EXPECT_EQ(c->attachment(), 2u) << "it re-enumerated either way";
    }
}

// unplug() is final even when it comes while the controller is between
// leaving the bus and coming back (from the reboot's own delayed call).
TEST_F(VirtualControllerTest, UnplugDuringAReEnumerationIsForGood) {
    VirtualControllerSettings s;
    auto c = plug(s);
    m_driver->detachAll(); // the listener below replaces the driver's
    // The listener unplugs the controller as soon as it leaves the bus, so unplug arrives between
    // leaving and the delayed return.
    c->setBusListener([](VirtualController& self, bool arrived) {
        if (!arrived)
            self.unplug();
    });
    // Built directly from the controller and its current attachment instead of through the
    // registry.
    VirtualDriverHandle h(c, c->attachment());
    ASSERT_EQ(request(h, IoControl::kDfuDetach, nullptr, 0, nullptr, 0), 0u);
    c->settle();
    // Twice the re-enumeration delay, on the scaled clock, gives the delayed return time to run if
    // unplug had not stopped it.
    Lumo::GP::TimeScale::sleep(s.reenumerationDelay * 2);
    c->settle();
    EXPECT_FALSE(c->isPresent());
    c->setBusListener(nullptr);
}
