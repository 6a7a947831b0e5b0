/*
 * Tests DFUDevice against virtual controllers plugged on a VirtualBus. Each test plugs a
 * controller with chosen settings: DFU or runtime mode, wTransferSize, busy polls and poll
 * timeouts, or an injected fault. It then opens a DFUDevice on the controller's DFU interface path
 * and runs download, detach, waitForDfuDevice or resetDevice. The checks cover the status record
 * left behind, the controller's download log and flash, and the sleeps the host asked for. Sleeps
 * are collected through TimeScale's sleep observer into a shared list, which SetUp installs and
 * TearDown removes. A small local driver registered in the DriverRegistry supplies a DFU
 * information answer that is too short.
 */
#include "hl/DFUDevice.h"
#include "VirtualBus.h"
#include "gp/ErrorCodes.h"
#include "gp/Trace.h"
#include "hl/FirmwareImageLayout.h"
#include "hl/InterfaceClasses.h"
#include "hl/driver/IoControlCodes.h"
#include "hl/driver/UsbSetupPacket.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

using namespace Lumo::Lhl2;
using namespace Lumo::Lhl2::Testing;
using Lumo::GP::TimeScale;
using Lumo::GP::Trace;

namespace {

// Guards g_sleeps, which recordSleep appends to and sleeps() copies while holding the lock.
std::mutex g_sleepsLock;
std::vector<long> g_sleeps;
// Installed as TimeScale's sleep observer in SetUp, so each sleep the code under test asks for is
// recorded in milliseconds, in order, and tests can check exactly which waits were made.
void recordSleep(std::chrono::milliseconds d) {
    std::lock_guard g(g_sleepsLock);
    g_sleeps.push_back(long(d.count()));
}

// 223476 bytes: at a transfer size of 1024 this is 218 full blocks (223232 bytes) and a last block
// of 244, so the zero-length block that ends the download is block 219.
constexpr std::size_t kImageSize = 223476;

class DFUDeviceTest : public VirtualBus {
protected:
    void SetUp() override {
        VirtualBus::SetUp();
        // The list is global and shared by every test, so it is emptied before the observer is
        // installed.
        g_sleeps.clear();
        TimeScale::setSleepObserver(recordSleep);
    }
    void TearDown() override {
        // The observer is removed before the base teardown so that no later sleep lands in the
        // list; the trace threshold and LUMO_DEBUG_OUTPUT are reset because some tests change
        // them.
        TimeScale::setSleepObserver(nullptr);
        Trace::setThreshold(Trace::kDefaultThreshold);
        unsetenv("LUMO_DEBUG_OUTPUT");
        VirtualBus::TearDown();
    }
    // A controller that starts in DFU mode with the given wTransferSize and never answers busy, so
    // each block is acknowledged at once unless a test sets busy polls.
    static VirtualControllerSettings dfuMode(std::uint16_t transferSize = 1024) {
        VirtualControllerSettings s;
        s.startInDfuMode = true;
        s.dfuTransferSize = transferSize;
        s.busyPollsPerBlock = 0;
        return s;
    }
    // Opens through the controller's DFU interface path, as the virtual driver names it.
    bool openOn(DFUDevice& d, const VirtualController& c) {
        return d.open(USBDeviceOSHandle::fromPath(
            VirtualDriver::pathOf(c, InterfaceClasses::controllerDfu())));
    }
    // Downloads the image to a controller plugged with the settings, expecting
    // a failure; the status the download left.
    DFUDevice::tStatus failedDownload(const VirtualControllerSettings& s) {
        auto c = plug(s);
        DFUDevice d;
        EXPECT_TRUE(openOn(d, *c));
        DFUDevice::tStatus status;
        EXPECT_FALSE(d.download(image.data(), std::uint32_t(image.size()), status)) << s.location;
        return status;
    }
    // Copied under the lock, so the caller gets a snapshot that later sleeps do not change.
    std::vector<long> sleeps() {
        std::lock_guard g(g_sleepsLock);
        return g_sleeps;
    }
    // A test image of kImageSize bytes that carries release 0x0027, which the controller reports
    // after rebooting into it.
    const std::vector<std::uint8_t> image = FirmwareImageLayout::makeImage(kImageSize, 0x0027);
};

} // namespace

TEST_F(DFUDeviceTest, OpenReadsTheDfuInformation) {
    auto s = dfuMode(2048);
    s.attributes = 0x0D;
    s.detachTimeout = 2500;
    auto c = plug(s);
    DFUDevice d;
    // Nothing has been read before open, so the mode is 0; after open it is 2, the value a
    // DFU-mode controller reports.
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
        // The log holds one entry per data block plus the zero-length block: at 1024 that is 218 +
        // 1 + 1 = 220 entries, and at 4 it is 55869 + 1.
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
        // After the reboot the device is found again in mode 1, and its identity carries the
        // release that was written in the image.
        EXPECT_EQ(d.dfuMode(), 1);
        EXPECT_EQ(d.identity().releaseNumber, 0x0027);
    }
}

TEST_F(DFUDeviceTest, UnusableTransferSizesAreRefusedWithTheErrorTrace) {
    // Sends the error trace to stderr so it can be captured; TearDown unsets it again.
    setenv("LUMO_DEBUG_OUTPUT", "1", 1);
    // 0 cannot carry any data, and 8192 is one above the 8191 that the block layout test downloads
    // with successfully.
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
        // The size is refused before any block is sent.
        EXPECT_TRUE(c->downloadLog().empty());
    }
}

TEST_F(DFUDeviceTest, VerdictsWithoutDataOrOutsideDfuMode) {
    VirtualControllerSettings runtime;
    auto c = plug(runtime);
    DFUDevice d;
    ASSERT_TRUE(openOn(d, *c));
    DFUDevice::tStatus status;
    // Missing data or a zero length gives status 1, while valid data for a controller still in
    // runtime mode gives status 3.
    EXPECT_FALSE(d.download(nullptr, 10, status));
    EXPECT_EQ(status.bStatus, 1);
    EXPECT_FALSE(d.download(image.data(), 0, status));
    EXPECT_EQ(status.bStatus, 1);
    EXPECT_FALSE(d.download(image.data(), 10, status));
    EXPECT_EQ(status.bStatus, 3);
    // resetDevice succeeds in runtime mode, yet the controller sees no reset request.
    EXPECT_TRUE(d.resetDevice());
    c->settle();
    EXPECT_EQ(c->resetRequests(), 0u) << "no reset request in runtime mode";
}

// The host waits the bwPollTimeout the controller asks for (a controller
// erasing flash asks for seconds), up to the bound of one block; a wait that
// would pass the bound is not begun.
TEST_F(DFUDeviceTest, HostWaitsThePollTimeoutTheControllerAsksFor) {
    // The per-block bound in milliseconds. A poll timeout one above it fails, as does 0xFFFFFF,
    // the largest value a 3-byte bwPollTimeout can hold.
    const std::uint32_t bound = std::uint32_t(DFUDevice::kMaxBusyPerBlock.count());
    const struct {
        std::uint32_t pollTimeout;
        bool succeeds;
    } cases[] = {{1, true}, {5000, true}, {bound + 1, false}, {0xFFFFFF, false}};
    // Three blocks of 1024 bytes, so a successful run makes at least three waits.
    const auto small = FirmwareImageLayout::makeImage(3 * 1024, 0x0027);
    for (const auto& k : cases) {
        auto s = dfuMode();
        s.busyPollsPerBlock = 1;
        s.pollTimeoutMs = k.pollTimeout;
        s.location = "poll" + std::to_string(k.pollTimeout);
        auto c = plug(s);
        DFUDevice d;
        ASSERT_TRUE(openOn(d, *c));
        // Waits made while opening are dropped, so only the download's waits are counted.
        g_sleeps.clear();
        DFUDevice::tStatus status;
        EXPECT_EQ(d.download(small.data(), std::uint32_t(small.size()), status), k.succeeds)
            << k.pollTimeout;
        auto waits = sleeps();
        if (k.succeeds) {
            ASSERT_GE(waits.size(), 3u) << "one wait per block, then the manifestation's";
            EXPECT_EQ(waits[0], k.pollTimeout);
            EXPECT_EQ(waits[2], k.pollTimeout);
            EXPECT_EQ(d.confirmedBytes(), small.size());
        } else {
            EXPECT_EQ(status.bStatus, 14);
            EXPECT_TRUE(waits.empty()) << "no wait begun that the bound would cut";
            EXPECT_EQ(c->downloadLog().size(), 1u) << "nothing sent after the busy block";
        }
    }
}

TEST_F(DFUDeviceTest, ErrorStatusAtABlockIsLeftInTheRecord) {
    auto s = dfuMode();
    // Blocks count from 0, so blocks 0 to 6 were acknowledged before the fault: 7 × 1024 = 7168
    // bytes confirmed.
    s.faults.errorStatusAtBlock = 7;
    s.faults.errorStatus = 0x06; // errPROG
    auto c = plug(s);
    DFUDevice d;
    ASSERT_TRUE(openOn(d, *c));
    DFUDevice::tStatus status;
    EXPECT_FALSE(d.download(image.data(), std::uint32_t(image.size()), status));
    EXPECT_EQ(status.bStatus, 0x06);
    // The state the controller reports after the error stays in the record alongside the status.
    EXPECT_EQ(status.bState, 10);
    EXPECT_EQ(d.confirmedBytes(), 7u * 1024);
}

// GET_STATUS answers 6 bytes and GET_STATE 1: a shorter answer is a failed
// request, never an acknowledgement (the record would still hold the previous
// block's dfuDNLOAD-IDLE). Block 219 is the zero-length one, after which a
// controller that is not tolerant is asked for its state first.
TEST_F(DFUDeviceTest, ShortStatusOrStateAnswerFailsTheDownload) {
    const struct {
        const char* name;
        std::uint32_t block;
        std::uint8_t bytes;
        bool tolerant;
    } cases[] = {
        {"empty status", 7, 0, false},
        {"1-byte status", 7, 1, false},
        {"5-byte status", 7, 5, false},
        {"empty state after the last block", 219, 0, false},
        {"short status after the last block (tolerant)", 219, 3, true},
    };
    for (const auto& k : cases) {
        auto s = dfuMode();
        s.faults.shortAnswerAtBlock = k.block;
        s.faults.shortAnswerBytes = k.bytes;
        if (k.tolerant)
            s.attributes |= Dfu::kManifestationTolerant;
        s.location = k.name;
        auto c = plug(s);
        DFUDevice d;
        ASSERT_TRUE(openOn(d, *c));
        DFUDevice::tStatus status;
        EXPECT_FALSE(d.download(image.data(), std::uint32_t(image.size()), status)) << k.name;
        EXPECT_EQ(status.bStatus, 14) << k.name;
        // Confirmed bytes are the blocks before the faulty one, capped at the image size: block 7
        // gives 7168, and block 219 gives min(224256, 223476) = 223476, because every data block
        // was taken.
        EXPECT_EQ(d.confirmedBytes(), std::min<std::size_t>(k.block * 1024u, kImageSize)) << k.name;
        EXPECT_EQ(c->downloadLog().size(), k.block + 1) << k.name << ": nothing sent after it";
    }
}

// After a data block only dfuDNBUSY and dfuDNLOAD-IDLE are acknowledgements:
// a controller that reports manifestation took the block for the end of the
// image, and the download stops there with that state in the record.
TEST_F(DFUDeviceTest, ManifestationStateAfterADataBlockFailsTheDownload) {
    // Both a tolerant controller and one that waits for a reset after manifestation must stop the
    // download at the same point.
    for (bool tolerant : {true, false}) {
        auto s = dfuMode();
        s.faults.manifestAfterBlock = 7;
        if (tolerant)
            s.attributes |= Dfu::kManifestationTolerant;
        else
            s.manifestWaitsForReset = true;
        s.location = tolerant ? "tolerant" : "waiting";
        auto c = plug(s);
        DFUDevice d;
        ASSERT_TRUE(openOn(d, *c));
        DFUDevice::tStatus status;
        EXPECT_FALSE(d.download(image.data(), std::uint32_t(image.size()), status)) << s.location;
        EXPECT_EQ(status.bStatus, 14);
        EXPECT_EQ(status.bState, Dfu::kManifest);
        EXPECT_EQ(d.confirmedBytes(), 7u * 1024) << "block 7 was not acknowledged";
        EXPECT_EQ(c->downloadLog().size(), 8u) << "nothing sent after it";
    }
}

TEST_F(DFUDeviceTest, FailingGetStateAfterTheLastBlockGives14) {
    auto s = dfuMode();
    // GET_STATE fails after the last block; with no state to read, the download ends with status
    // 14.
    s.faults.getStateFails = true;
    auto c = plug(s);
    DFUDevice d;
    ASSERT_TRUE(openOn(d, *c));
    DFUDevice::tStatus status;
    EXPECT_FALSE(d.download(image.data(), std::uint32_t(image.size()), status));
    EXPECT_EQ(status.bStatus, 14);
}

// wDetachTimeOut bounds the search for a controller that does not come back:
// it is looked for every 10 s until that many milliseconds have passed
// since the first search.
TEST_F(DFUDeviceTest, RebootSearchLastsWDetachTimeOutMilliseconds) {
    const struct {
        std::uint16_t detachTimeout;
        std::size_t tenSecondWaits;
    } cases[] = {{0, 2}, {10000, 3}, {25000, 4}};
    for (const auto& k : cases) {
        auto s = dfuMode();
        s.detachTimeout = k.detachTimeout;
        s.faults.noReturnAfterReboot = true;
        s.location = "t" + std::to_string(k.detachTimeout);
        auto c = plug(s);
        DFUDevice d;
        ASSERT_TRUE(openOn(d, *c));
        g_sleeps.clear();
        DFUDevice::tStatus status;
        EXPECT_FALSE(d.download(image.data(), std::uint32_t(image.size()), status));
        EXPECT_EQ(status.bStatus, 14);
        auto waits = sleeps();
        // Ten-second waits are the search steps; every other wait is a status poll of at most 1000
        // ms.
        auto searches = std::count(waits.begin(), waits.end(), 10000);
        EXPECT_EQ(std::size_t(searches), k.tenSecondWaits) << k.detachTimeout;
        ASSERT_FALSE(waits.empty());
        EXPECT_EQ(waits.back(), 10000);
        for (long w : waits)
            EXPECT_TRUE(w == 10000 || w <= 1000) << "only status polls before the search";
    }
}

TEST_F(DFUDeviceTest, TolerantControllerIsPolledUntilIdle) {
    auto s = dfuMode();
    s.attributes |= Dfu::kManifestationTolerant;
    // Two polls during manifestation, then state 2; the test expects three waits of 1000 ms in
    // all.
    s.manifestPolls = 2;
    auto c = plug(s);
    DFUDevice d;
    ASSERT_TRUE(openOn(d, *c));
    DFUDevice::tStatus status;
    ASSERT_TRUE(d.download(image.data(), std::uint32_t(image.size()), status));
    EXPECT_EQ(status.bState, 2);
    EXPECT_EQ(sleeps(), (std::vector<long>{1000, 1000, 1000}));
    // The controller ended in DFU mode, so a reset can be requested.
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
    // Each controller stays in one condition for good: busy, manifesting, in manifestation sync,
    // or gone after the reboot. Each must fail with status 14 instead of waiting without end.
    for (const auto& s : {busy, manifesting, syncing, rebooting})
        EXPECT_EQ(failedDownload(s).bStatus, 14) << s.location;
}

TEST_F(DFUDeviceTest, WaitForDfuDeviceFindsTheDetachedControllerBySerialNumber) {
    VirtualControllerSettings s;
    auto c = plug(s);
    VirtualControllerSettings other;
    // A second controller, already in DFU mode but with another serial number, must not be taken
    // for the detached one.
    other.serialNumber = "SOMEONE-ELSE";
    other.location = "other";
    other.startInDfuMode = true;
    plug(other);
    DFUDevice d;
    ASSERT_TRUE(openOn(d, *c));
    ASSERT_TRUE(d.detach());
    // After detach the wait begins with a 5000 ms sleep, then looks for a DFU-mode controller with
    // the detached controller's serial number.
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
    // The controller detaches but never shows up again in DFU mode.
    s.faults.noReappearance = true;
    auto c = plug(s);
    DFUDevice d;
    ASSERT_TRUE(openOn(d, *c));
    ASSERT_TRUE(d.detach());
    EXPECT_FALSE(d.waitForDfuDevice());
    auto waits = sleeps();
    EXPECT_EQ(waits.size(), 16u) << "5 s, then 15 searches a second apart";
}

// Whatever goes wrong, a failed download never reports "status OK": a
// request that fails or times out, a controller that leaves, a state the
// protocol does not allow.
TEST_F(DFUDeviceTest, FailedDownloadAlwaysLeavesANonZeroStatus) {
    // Each case applies one fault to otherwise default DFU-mode settings; whichever step fails,
    // the status must not be 0.
    const struct {
        const char* name;
        void (*apply)(VirtualControllerSettings&);
    } cases[] = {
        {"pending block", [](auto& s) { s.faults.pendingAtBlock = 4; }},
        {"unplugged at a block", [](auto& s) { s.faults.disconnectAtBlock = 9; }},
        {"unplugged at the zero-length block", [](auto& s) { s.faults.disconnectAtBlock = 219; }},
        {"error status", [](auto& s) { s.faults.errorStatusAtBlock = 2; }},
        {"busy for good", [](auto& s) { s.faults.stuckBusy = true; }},
        {"GET_STATE stalled", [](auto& s) { s.faults.getStateFails = true; }},
        {"short status", [](auto& s) { s.faults.shortAnswerAtBlock = 3; }},
        {"manifestation after a data block",
         [](auto& s) {
             s.attributes |= Dfu::kManifestationTolerant;
             s.faults.manifestAfterBlock = 3;
         }},
        {"tolerant, unplugged at the zero-length block",
         [](auto& s) {
             s.attributes |= Dfu::kManifestationTolerant;
             s.faults.disconnectAtBlock = 219;
         }},
    };
    for (const auto& k : cases) {
        auto s = dfuMode();
        k.apply(s);
        s.location = k.name;
        // failedDownload also expects download to return false and passes back the status it left.
        EXPECT_NE(failedDownload(s).bStatus, 0) << k.name;
    }
}

TEST_F(DFUDeviceTest, NonTolerantControllerUnpluggedAtTheZeroLengthBlockGives14) {
    auto s = dfuMode();
    s.faults.disconnectAtBlock = 219; // 218 full blocks and a short one came first
    auto c = plug(s);
    DFUDevice d;
    ASSERT_TRUE(openOn(d, *c));
    DFUDevice::tStatus status;
    EXPECT_FALSE(d.download(image.data(), std::uint32_t(image.size()), status));
    EXPECT_EQ(status.bStatus, 14);
    EXPECT_EQ(d.confirmedBytes(), kImageSize) << "every data block had been taken";
}

// Each block stays under the per-block limit, yet the transfer as a whole
// must end: 59 s of dfuDNBUSY per block would take hours for the image.
TEST_F(DFUDeviceTest, WholeBlockTransferIsBounded) {
    auto s = dfuMode();
    // 59 busy polls of 1000 ms keep each block under the per-block bound, but the 218 blocks would
    // then need 12862 s, so only the per-download bound stops the transfer.
    s.busyPollsPerBlock = 59;
    s.pollTimeoutMs = 1000;
    auto c = plug(s);
    DFUDevice d;
    ASSERT_TRUE(openOn(d, *c));
    DFUDevice::tStatus status;
    EXPECT_FALSE(d.download(image.data(), std::uint32_t(image.size()), status));
    EXPECT_EQ(status.bStatus, 14);
    auto waits = sleeps();
    long total = 0;
    for (long w : waits)
        total += w;
    // The waits add up to no more than the download bound and to more than that bound less one
    // minute; since one block takes 59 s, the limit was reached within a block.
    EXPECT_LE(total, DFUDevice::kMaxBusyPerDownload.count());
    EXPECT_GT(total, DFUDevice::kMaxBusyPerDownload.count() - 60000);
    EXPECT_EQ(d.confirmedBytes(), 10u * 1024) << "ten blocks of 59 s, then the limit";
}

namespace {

// A driver whose one device answers the DFU information request with only
// five bytes, as a driver that knows no seventh byte might.
class ShortInfoDriver : public DeviceDriver {
public:
    std::string name() const override { return "short"; }
    // A single device, at kPath, whatever interface class is asked for.
    std::vector<std::string> interfacePaths(const Lumo::GP::Guid&) override { return {kPath}; }
    // Every open succeeds with a new handle, whatever path is given.
    std::unique_ptr<DriverHandle> open(const std::string&, std::uint32_t& error) override {
        error = 0;
        return std::make_unique<Handle>();
    }
    // The vid and pid in this path are where the device's identity comes from, so productId reads
    // 0x0142.
    static constexpr const char* kPath = "short#vid_3a7c&pid_0142&rev_0000#1#{x}";

private:
    struct Handle : DriverHandle {
        std::uint32_t submit(IoRequest& r) override {
            // Mode 2, attributes 0x0D, wDetachTimeOut 0xE8 + 0x03 × 256 = 1000, then only the low
            // byte of wTransferSize; the sixth and seventh bytes are never sent.
            static const std::uint8_t info[5] = {2, 0x0D, 0xE8, 0x03, 0x00};
            // Only the DFU information request is answered; any other code completes with
            // kNotSupported.
            if (r.code != IoControl::kDfuInfo) {
                r.complete(Lumo::GP::Err::kNotSupported, 0);
                return Lumo::GP::Err::kNotSupported;
            }
            std::memcpy(r.output, info, sizeof info);
            r.complete(0, sizeof info);
            return 0;
        }
        std::uint32_t cancel(IoRequest&) override { return 0; }
        std::uint32_t hidAttributes(HidAttributes&) override {
            return Lumo::GP::Err::kNotSupported;
        }
        std::uint32_t hidString(eHidString, std::u16string&) override {
            return Lumo::GP::Err::kNotSupported;
        }
    };
};

} // namespace

TEST_F(DFUDeviceTest, ShortDfuInformationKeepsItsFirstByteAsTheExtraByte) {
    auto driver = std::make_shared<ShortInfoDriver>();
    // Registered only for the open; the device keeps the information it read after the driver is
    // removed.
    DriverRegistry::instance().add(driver);
    DFUDevice d;
    EXPECT_TRUE(d.open(USBDeviceOSHandle{ShortInfoDriver::kPath}));
    DriverRegistry::instance().remove(driver);
    EXPECT_EQ(d.dfuMode(), DFUDevice::eModeDfu);
    EXPECT_EQ(d.attributes(), 0x0D);
    EXPECT_EQ(d.detachTimeout(), 1000);
    EXPECT_EQ(d.transferSize(), 0) << "the bytes it did not send stay zero";
    // With the seventh byte absent, extraInfo holds the first byte, 2.
    EXPECT_EQ(d.extraInfo(), 2);
    EXPECT_EQ(d.identity().productId, 0x0142) << "the identity from the path";
}
