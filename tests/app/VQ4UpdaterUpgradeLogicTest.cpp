/*
 * Drives VQ4UpdaterUpgradeLogic against a simulated controller from VirtualControllerSetup, with
 * TimeScale shrunk to 0.005 so its waits pass quickly. A sleep observer spots the worker's final
 * reboot wait, records the shared result at that moment, and can switch back to real time so a
 * test can act during it. Tests follow the logic's call order: scanForDevice, enterDfuMode,
 * startUpdate, then polling the atomic result until it leaves kRunning, and scanning again once
 * the controller reboots. Fault strings passed to applyFault decide which step fails.
 */
#include "FirmwareImage.h"
#include "VQ4UpdaterUpgradeLogic.h"
#include "VirtualControllerSetup.h"
#include "gp/TimeScale.h"
#include "gp/WaitEvent.h"
#include "hl/FirmwareImageLayout.h"

#include <gtest/gtest.h>
#include <thread>

using namespace Lumo;
using Lumo::GP::TimeScale;
using Lhl2::VirtualControllerSettings;
using Result = VQ4UpdaterUpgradeLogic::UpdateResult;
using namespace std::chrono_literals;

namespace {

// Set when the worker enters its final wait; optionally makes that wait real
// time so a test can act during it.
Lumo::GP::WaitEvent g_finalWait;
std::atomic<bool> g_slowFinalWait{false};
Result* g_result = nullptr;
// armFinalWait resets this to 99, so a value still at 99 shows the observer never saw the final
// wait.
std::atomic<int> g_resultDuringFinalWait{99};

// Only a sleep of exactly kRebootWaitMs counts. Because the one during enterDfuMode also matches,
// tests call armFinalWait after enterDfuMode to reset the event.
void watchSleeps(std::chrono::milliseconds d) {
    if (d.count() != VQ4UpdaterUpgradeLogic::kRebootWaitMs)
        return;
    if (g_result)
        g_resultDuringFinalWait = g_result->load();
    if (g_slowFinalWait)
        TimeScale::setFactor(1);
    g_finalWait.set();
}

class VQ4UpdaterUpgradeLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = TimeScale::factor();
        TimeScale::setFactor(0.005);
        g_finalWait.reset();
        g_slowFinalWait = false;
        g_result = &result;
        TimeScale::setSleepObserver(watchSleeps);
    }
    void TearDown() override {
        TimeScale::setSleepObserver(nullptr);
        g_result = nullptr;
        TimeScale::setFactor(saved);
    }
    // The default 0x0026 (0.2.6) is one release below the newest, so an update is available.
    static VirtualControllerSettings controller(std::uint16_t release = 0x0026) {
        VirtualControllerSettings s;
        s.releaseNumber = release;
        return s;
    }
    // Watches the next 5 s wait, which is the worker's last (the switch into
    // DFU mode makes one too).
    void armFinalWait(bool slow) {
        g_finalWait.reset();
        g_resultDuringFinalWait = 99;
        g_slowFinalWait = slow;
    }
    // Waits for the worker's verdict (a guard against hangs, not a timing).
    std::int32_t awaitResult() {
        // 60000 polls of 1 ms bound the wait to at least a minute; a worker that never finishes
        // yields kRunning instead of hanging the test.
        for (int i = 0; i < 60000 && result.load() == VQ4UpdaterUpgradeLogic::kRunning; ++i)
            std::this_thread::sleep_for(1ms);
        return result.load();
    }
    // Scans once a second, at most 30 times, until the controller is back.
    bool scanUntilBack(VQ4UpdaterUpgradeLogic& logic) {
        // Each 1000 ms sleep is scaled by TimeScale to about 5 ms, so 30 tries cover 30 simulated
        // seconds of reboot in roughly 150 ms.
        for (int i = 0; i < 30; ++i) {
            if (logic.scanForDevice())
                return true;
            TimeScale::sleep(1000ms);
        }
        return false;
    }
    double saved = 1;
    Result result{-1};
};

} // namespace

TEST_F(VQ4UpdaterUpgradeLogicTest, DeviceInfoRevisionsAndTheUpdateRule) {
    // Revision text is the high byte, then each nibble of the low byte: 0x001F gives 0.1.15 and
    // 0xFFFF gives 255.15.15. An update is available only below 0x0027, so 0.2.6 and 0.1.15
    // qualify, while 0.2.7, 1.0.0 and 255.15.15 do not.
    const struct {
        std::uint16_t release;
        const char* installed;
        bool available;
    } cases[] = {{0x0026, "0.2.6", true},
                 {0x0027, "0.2.7", false},
                 {0x0100, "1.0.0", false},
                 {0x001F, "0.1.15", true},
                 {0xFFFF, "255.15.15", false}};
    for (const auto& c : cases) {
        VirtualControllerSetup sim(controller(c.release));
        VQ4UpdaterUpgradeLogic logic;
        ASSERT_TRUE(logic.scanForDevice());
        Lhl2::USBDeviceInfo info;
        std::string installed, newest;
        bool available = !c.available;
        logic.getDeviceInfo(info, installed, newest, available);
        EXPECT_EQ(installed, c.installed);
        EXPECT_EQ(newest, "0.2.7");
        EXPECT_EQ(available, c.available) << c.installed;
        EXPECT_EQ(info.serialNumber, sim.controller().settings().serialNumber);
    }
}

TEST_F(VQ4UpdaterUpgradeLogicTest, NoControllerReportsReleaseZeroAndLeavesTheRest) {
    VQ4UpdaterUpgradeLogic logic;
    EXPECT_FALSE(logic.scanForDevice());
    Lhl2::USBDeviceInfo info;
    // Pre-set fields show that without a controller getDeviceInfo resets only releaseNumber to 0
    // and keeps product and installed. It still fills newest and clears available.
    info.releaseNumber = 0x1234;
    info.product = "kept";
    std::string installed = "as passed", newest;
    bool available = true;
    logic.getDeviceInfo(info, installed, newest, available);
    EXPECT_EQ(info.releaseNumber, 0);
    EXPECT_EQ(info.product, "kept");
    EXPECT_EQ(installed, "as passed");
    EXPECT_EQ(newest, "0.2.7");
    EXPECT_FALSE(available);
}

TEST_F(VQ4UpdaterUpgradeLogicTest, ControllerAlreadyInDfuModeNeedsNoDetach) {
    auto s = controller();
    s.startInDfuMode = true;
    VirtualControllerSetup sim(s);
    VQ4UpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.scanForDevice()) << "found by the second pass";
    EXPECT_TRUE(logic.enterDfuMode());
    EXPECT_TRUE(logic.findDfuDevice());
    // A controller found already in DFU mode is used as it is; zero DETACH requests show that
    // enterDfuMode skipped the switch.
    EXPECT_EQ(sim.controller().detachRequests(), 0u);
}

TEST_F(VQ4UpdaterUpgradeLogicTest, StartInRuntimeModeGivesMinusOneAndNoWorker) {
    VirtualControllerSetup sim(controller());
    VQ4UpdaterUpgradeLogic logic;
    EXPECT_FALSE(logic.isUpdateRunning()) << "no worker ever started";
    ASSERT_TRUE(logic.scanForDevice());
    result = 5;
    EXPECT_FALSE(logic.startUpdate(result));
    EXPECT_EQ(result.load(), -1);
    EXPECT_FALSE(logic.isUpdateRunning());
}

TEST_F(VQ4UpdaterUpgradeLogicTest, WholeUpdateForRebootingAndTolerantControllers) {
    for (bool tolerant : {false, true}) {
        auto s = controller();
        if (tolerant)
            s.attributes |= Lhl2::Dfu::kManifestationTolerant;
        VirtualControllerSetup sim(s);
        VQ4UpdaterUpgradeLogic logic;
        ASSERT_TRUE(logic.scanForDevice());
        ASSERT_TRUE(logic.enterDfuMode());
        armFinalWait(false);
        ASSERT_TRUE(logic.startUpdate(result));
        EXPECT_EQ(awaitResult(), 1) << (tolerant ? "tolerant" : "rebooting");
        // The result reads 0 during the final reboot wait and becomes 1 only after it.
        EXPECT_EQ(g_resultDuringFinalWait.load(), 0) << "1 only after the final wait";
        EXPECT_EQ(logic.confirmedBytes(), FirmwareImage::kSize);
        ASSERT_TRUE(scanUntilBack(logic));
        Lhl2::USBDeviceInfo info;
        std::string installed, newest;
        bool available = true;
        logic.getDeviceInfo(info, installed, newest, available);
        EXPECT_EQ(installed, "0.2.7");
        EXPECT_FALSE(available);
        auto image = FirmwareImage::bytes();
        EXPECT_EQ(sim.controller().flashImage(), std::vector<std::uint8_t>(image.begin(), image.end()));
        EXPECT_FALSE(logic.isUpdateRunning());
    }
}

TEST_F(VQ4UpdaterUpgradeLogicTest, StopDuringTheFinalWaitLeavesZero) {
    VirtualControllerSetup sim(controller());
    VQ4UpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.scanForDevice());
    ASSERT_TRUE(logic.enterDfuMode());
    armFinalWait(true);
    ASSERT_TRUE(logic.startUpdate(result));
    // Blocks until the observer sees the final wait, which then runs in real time, so stopUpdate
    // lands inside it.
    g_finalWait.wait();
    EXPECT_TRUE(logic.isUpdateRunning());
    logic.stopUpdate();
    EXPECT_FALSE(logic.isUpdateRunning()) << "the worker ended at once";
    // An interrupted final wait leaves the result at 0, the value it held during the wait, not 1.
    EXPECT_EQ(result.load(), 0);
}

TEST_F(VQ4UpdaterUpgradeLogicTest, NoSecondWorkerWhileTheFirstStillRuns) {
    VirtualControllerSetup sim(controller());
    VQ4UpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.scanForDevice() && logic.enterDfuMode());
    armFinalWait(true);
    ASSERT_TRUE(logic.startUpdate(result));
    g_finalWait.wait();
    Result second{7};
    EXPECT_FALSE(logic.startUpdate(second));
    EXPECT_EQ(second.load(), 7) << "left untouched";
    logic.stopUpdate();
}

TEST_F(VQ4UpdaterUpgradeLogicTest, EveryFaultEndsInItsResultWithoutAHang) {
    // Faults that keep the controller out of DFU mode.
    for (const char* fault : {"refuse-detach", "no-reappearance", "transfer-size=0"}) {
        auto s = controller();
        ASSERT_TRUE(VirtualControllerSetup::applyFault(fault, s));
        VirtualControllerSetup sim(s);
        VQ4UpdaterUpgradeLogic logic;
        ASSERT_TRUE(logic.scanForDevice());
        EXPECT_FALSE(logic.enterDfuMode()) << fault;
    }
    // Faults that fail the download.
    for (const char* fault : {"transfer-size=8192", "error-at-block=5", "pending-at-block=3",
                              "disconnect-at-block=9", "stuck-busy", "get-state-fails",
                              "no-return"}) {
        auto s = controller();
        ASSERT_TRUE(VirtualControllerSetup::applyFault(fault, s));
        VirtualControllerSetup sim(s);
        VQ4UpdaterUpgradeLogic logic;
        ASSERT_TRUE(logic.scanForDevice());
        ASSERT_TRUE(logic.enterDfuMode()) << fault;
        ASSERT_TRUE(logic.startUpdate(result));
        // Each download fault, including a disconnect or a state that never changes, must end in
        // -2 within awaitResult's bound rather than staying at kRunning.
        EXPECT_EQ(awaitResult(), -2) << fault;
    }
    {
        auto s = controller();
        ASSERT_TRUE(VirtualControllerSetup::applyFault("tolerant", s));
        ASSERT_TRUE(VirtualControllerSetup::applyFault("stuck-in-manifest", s));
        VirtualControllerSetup sim(s);
        VQ4UpdaterUpgradeLogic logic;
        ASSERT_TRUE(logic.scanForDevice() && logic.enterDfuMode() && logic.startUpdate(result));
        EXPECT_EQ(awaitResult(), -2) << "tolerant controller stuck in dfuMANIFEST";
    }
    {
        auto s = controller();
        ASSERT_TRUE(VirtualControllerSetup::applyFault("return-revision=0.2.5", s));
        VirtualControllerSetup sim(s);
        VQ4UpdaterUpgradeLogic logic;
        ASSERT_TRUE(logic.scanForDevice() && logic.enterDfuMode() && logic.startUpdate(result));
        // The result reflects only the download. The controller coming back at 0.2.5 shows up
        // later in getDeviceInfo, which offers the update again.
        EXPECT_EQ(awaitResult(), 1) << "the download itself succeeded";
        ASSERT_TRUE(scanUntilBack(logic));
        Lhl2::USBDeviceInfo info;
        std::string installed, newest;
        bool available = false;
        logic.getDeviceInfo(info, installed, newest, available);
        EXPECT_EQ(installed, "0.2.5");
        EXPECT_TRUE(available);
    }
}

TEST_F(VQ4UpdaterUpgradeLogicTest, DestroyingTheLogicDuringADownloadLetsTheDownloadFinish) {
    auto s = controller();
    // Busy polls per block slow the download, so the logic is destroyed mid-transfer once the
    // first bytes are confirmed.
    s.busyPollsPerBlock = 3;
    s.attributes |= Lhl2::Dfu::kManifestationTolerant;
    VirtualControllerSetup sim(s);
    {
        VQ4UpdaterUpgradeLogic logic;
        ASSERT_TRUE(logic.scanForDevice() && logic.enterDfuMode() && logic.startUpdate(result));
        while (logic.confirmedBytes() == 0)
            std::this_thread::sleep_for(100us);
    }
    EXPECT_EQ(sim.controller().blocksReceived(), 219u) << "every block was written";
    EXPECT_EQ(result.load(), 0) << "only the final wait was interrupted";
}
