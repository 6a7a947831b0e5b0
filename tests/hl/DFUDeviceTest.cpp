#include "VirtualBus.h"
#include "gp/Trace.h"
#include "hl/DFUDevice.h"
#include "hl/FirmwareImageLayout.h"
#include "hl/InterfaceClasses.h"

#include <cstdlib>
#include <mutex>

using namespace Lumo::Lhl2;
using namespace Lumo::Lhl2::Testing;
using Lumo::GP::TimeScale;
using Lumo::GP::Trace;

namespace {

std::mutex g_sleepsLock;
std::vector<long> g_sleeps;
void recordSleep(std::chrono::milliseconds d) {
    std::lock_guard g(g_sleepsLock);
    g_sleeps.push_back(long(d.count()));
}

constexpr std::size_t kImageSize = 223476;

class DFUDeviceTest : public VirtualBus {
protected:
    void SetUp() override {
        VirtualBus::SetUp();
        g_sleeps.clear();
        TimeScale::setSleepObserver(recordSleep);
    }
    void TearDown() override {
        TimeScale::setSleepObserver(nullptr);
        Trace::setThreshold(Trace::kDefaultThreshold);
        unsetenv("LUMO_DEBUG_OUTPUT");
        VirtualBus::TearDown();
    }
    static VirtualControllerSettings dfuMode(std::uint16_t transferSize = 1024) {
        VirtualControllerSettings s;
        s.startInDfuMode = true;
        s.dfuTransferSize = transferSize;
        s.busyPollsPerBlock = 0;
        return s;
    }
    bool openOn(DFUDevice& d, const VirtualController& c) {
        return d.open(USBDeviceOSHandle::fromPath(
            VirtualDriver::pathOf(c, InterfaceClasses::controllerDfu())));
    }
    std::vector<long> sleeps() {
        std::lock_guard g(g_sleepsLock);
        return g_sleeps;
    }
    const std::vector<std::uint8_t> image = FirmwareImageLayout::makeImage(kImageSize, 0x0027);
};

} // namespace

TEST_F(DFUDeviceTest, OpenReadsTheDfuInformation) {
    auto s = dfuMode(2048);
    s.attributes = 0x0D;
    s.detachTimeout = 2500;
    auto c = plug(s);
    DFUDevice d;
    EXPECT_EQ(d.dfuMode(), 0);
    ASSERT_TRUE(openOn(d, *c));
    EXPECT_EQ(d.dfuMode(), 2);
    EXPECT_EQ(d.attributes(), 0x0D);
    EXPECT_EQ(d.detachTimeout(), 2500);
    EXPECT_EQ(d.transferSize(), 2048);
    d.close();
    EXPECT_EQ(d.transferSize(), 2048) << "kept after close";
}

TEST_F(DFUDeviceTest, BlockLayoutFollowsTheTransferSize) {
    const struct {
        std::uint16_t transferSize;
        std::size_t fullBlocks;
        std::uint16_t lastLength;
        std::uint16_t endNumber;
    } cases[] = {{1024, 218, 244, 218}, {4, 55869, 0, 55869}, {8191, 27, 2319, 27}};
    for (const auto& k : cases) {
        auto s = dfuMode(k.transferSize);
        s.location = "t" + std::to_string(k.transferSize);
        auto c = plug(s);
        DFUDevice d;
        ASSERT_TRUE(openOn(d, *c));
        DFUDevice::tStatus status;
        ASSERT_TRUE(d.download(image.data(), std::uint32_t(image.size()), status))
            << "transfer size " << k.transferSize << " bStatus " << int(status.bStatus);
        auto log = c->downloadLog();
        std::size_t dataBlocks = k.fullBlocks + (k.lastLength ? 1 : 0);
        ASSERT_EQ(log.size(), dataBlocks + 1);
        for (std::size_t i = 0; i < k.fullBlocks; ++i) {
            ASSERT_EQ(log[i].first, std::uint16_t(i));
            ASSERT_EQ(log[i].second, k.transferSize);
        }
        if (k.lastLength) {
            EXPECT_EQ(log[k.fullBlocks].first, k.fullBlocks);
            EXPECT_EQ(log[k.fullBlocks].second, k.lastLength);
        }
        EXPECT_EQ(log.back(), std::make_pair(k.endNumber, std::uint16_t(0)));
        EXPECT_EQ(d.confirmedBytes(), kImageSize);
        EXPECT_EQ(c->flashImage(), image);
        EXPECT_EQ(status.bState, 8) << "back in runtime mode after the reboot";
        EXPECT_EQ(d.dfuMode(), 1);
        EXPECT_EQ(d.identity().releaseNumber, 0x0027);
    }
}

TEST_F(DFUDeviceTest, UnusableTransferSizesAreRefusedWithTheErrorTrace) {
    setenv("LUMO_DEBUG_OUTPUT", "1", 1);
    for (std::uint16_t size : {std::uint16_t(0), std::uint16_t(8192)}) {
        auto s = dfuMode(size);
        s.location = "size" + std::to_string(size);
        auto c = plug(s);
        DFUDevice d;
        ASSERT_TRUE(openOn(d, *c));
        DFUDevice::tStatus status;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(d.download(image.data(), std::uint32_t(image.size()), status));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "DFUDevice: Unsupported wTransferSize (" + std::to_string(size) + ")\n");
        EXPECT_EQ(status.bStatus, 14);
        EXPECT_TRUE(c->downloadLog().empty());
    }
}

TEST_F(DFUDeviceTest, VerdictsWithoutDataOrOutsideDfuMode) {
    VirtualControllerSettings runtime;
    auto c = plug(runtime);
    DFUDevice d;
    ASSERT_TRUE(openOn(d, *c));
    DFUDevice::tStatus status;
    EXPECT_FALSE(d.download(nullptr, 10, status));
    EXPECT_EQ(status.bStatus, 1);
    EXPECT_FALSE(d.download(image.data(), 0, status));
    EXPECT_EQ(status.bStatus, 1);
    EXPECT_FALSE(d.download(image.data(), 10, status));
    EXPECT_EQ(status.bStatus, 3);
    EXPECT_TRUE(d.resetDevice());
    c->settle();
    EXPECT_EQ(c->resetRequests(), 0u) << "no reset request in runtime mode";
}

TEST_F(DFUDeviceTest, LongPollTimeoutIsCappedAtOneSecond) {
    auto s = dfuMode(8000);
    s.busyPollsPerBlock = 1;
    s.pollTimeoutMs = 5000;
    auto c = plug(s);
    DFUDevice d;
    ASSERT_TRUE(openOn(d, *c));
    DFUDevice::tStatus status;
    ASSERT_TRUE(d.download(image.data(), std::uint32_t(image.size()), status));
    auto waits = sleeps();
    ASSERT_EQ(waits.size(), 28u + 1) << "one poll per block, then the manifestation wait";
    for (std::size_t i = 0; i < 28; ++i)
        EXPECT_EQ(waits[i], 1000);
}

TEST_F(DFUDeviceTest, ErrorStatusAtABlockIsLeftInTheRecord) {
    auto s = dfuMode();
    s.faults.errorStatusAtBlock = 7;
    s.faults.errorStatus = 0x06; // errPROG
    auto c = plug(s);
    DFUDevice d;
    ASSERT_TRUE(openOn(d, *c));
    DFUDevice::tStatus status;
    EXPECT_FALSE(d.download(image.data(), std::uint32_t(image.size()), status));
    EXPECT_EQ(status.bStatus, 0x06);
    EXPECT_EQ(status.bState, 10);
    EXPECT_EQ(d.confirmedBytes(), 7u * 1024);
}

TEST_F(DFUDeviceTest, FailingGetStateAfterTheLastBlockGives14) {
    auto s = dfuMode();
    s.faults.getStateFails = true;
    auto c = plug(s);
    DFUDevice d;
    ASSERT_TRUE(openOn(d, *c));
    DFUDevice::tStatus status;
    EXPECT_FALSE(d.download(image.data(), std::uint32_t(image.size()), status));
    EXPECT_EQ(status.bStatus, 14);
}

TEST_F(DFUDeviceTest, DetachTimeoutZeroSearchesOnceBetweenTwoTenSecondWaits) {
    auto s = dfuMode();
    s.detachTimeout = 0;
    s.faults.noReturnAfterReboot = true;
    auto c = plug(s);
    DFUDevice d;
    ASSERT_TRUE(openOn(d, *c));
    DFUDevice::tStatus status;
    EXPECT_FALSE(d.download(image.data(), std::uint32_t(image.size()), status));
    EXPECT_EQ(status.bStatus, 14);
    EXPECT_EQ(sleeps(), (std::vector<long>{10000, 10000}));
}

TEST_F(DFUDeviceTest, TolerantControllerIsPolledUntilIdle) {
    auto s = dfuMode();
    s.attributes |= Dfu::kManifestationTolerant;
    s.manifestPolls = 2;
    auto c = plug(s);
    DFUDevice d;
    ASSERT_TRUE(openOn(d, *c));
    DFUDevice::tStatus status;
    ASSERT_TRUE(d.download(image.data(), std::uint32_t(image.size()), status));
    EXPECT_EQ(status.bState, 2);
    EXPECT_EQ(sleeps(), (std::vector<long>{1000, 1000, 1000}));
    EXPECT_TRUE(d.resetDevice());
}

TEST_F(DFUDeviceTest, ControllersThatNeverFinishDoNotHangTheDownload) {
    auto busy = dfuMode();
    busy.faults.stuckBusy = true;
    busy.pollTimeoutMs = 1000;
    busy.location = "busy";
    auto manifesting = dfuMode();
    manifesting.attributes |= Dfu::kManifestationTolerant;
    manifesting.faults.stuckInManifest = true;
    manifesting.location = "manifest";
    auto syncing = dfuMode();
    syncing.attributes |= Dfu::kManifestationTolerant;
    syncing.faults.manifestSyncForever = true;
    syncing.location = "sync";
    auto rebooting = dfuMode();
    rebooting.faults.noReturnAfterReboot = true;
    rebooting.location = "gone";
    for (const auto& s : {busy, manifesting, syncing, rebooting}) {
        auto c = plug(s);
        DFUDevice d;
        ASSERT_TRUE(openOn(d, *c));
        DFUDevice::tStatus status;
        EXPECT_FALSE(d.download(image.data(), std::uint32_t(image.size()), status)) << s.location;
        EXPECT_EQ(status.bStatus, 14) << s.location;
    }
}

TEST_F(DFUDeviceTest, WaitForDfuDeviceFindsTheDetachedControllerBySerialNumber) {
    VirtualControllerSettings s;
    auto c = plug(s);
    VirtualControllerSettings other;
    other.serialNumber = "SOMEONE-ELSE";
    other.location = "other";
    other.startInDfuMode = true;
    plug(other);
    DFUDevice d;
    ASSERT_TRUE(openOn(d, *c));
    ASSERT_TRUE(d.detach());
    ASSERT_TRUE(d.waitForDfuDevice());
    EXPECT_EQ(d.dfuMode(), 2);
    EXPECT_EQ(d.identity().serialNumber, s.serialNumber);
    EXPECT_EQ(sleeps().front(), 5000);
}

TEST_F(DFUDeviceTest, WaitForDfuDeviceGivesUpWhenNothingComesBack) {
    DFUDevice never;
    EXPECT_FALSE(never.waitForDfuDevice());
    EXPECT_TRUE(sleeps().empty()) << "a device never opened returns at once";

    VirtualControllerSettings s;
    s.faults.noReappearance = true;
    auto c = plug(s);
    DFUDevice d;
    ASSERT_TRUE(openOn(d, *c));
    ASSERT_TRUE(d.detach());
    EXPECT_FALSE(d.waitForDfuDevice());
    auto waits = sleeps();
    EXPECT_EQ(waits.size(), 16u) << "5 s, then 15 searches a second apart";
}
