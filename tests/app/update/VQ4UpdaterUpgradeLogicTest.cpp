#include "update/VQ4UpdaterUpgradeLogic.h"
#include "drivers/VirtualControllerSetup.h"
#include "firmware/FirmwareFile.h"
#include "firmware/FirmwareImage.h"
#include "gp/TimeScale.h"
#include "gp/WaitEvent.h"
#include "hl/FirmwareImageLayout.h"
#include "hl/driver/DriverRegistry.h"
#include "hl/driver/virtual/VirtualDriver.h"
#include "support/PrivateRuntimeDirectory.h"
#include "support/UpdateRecorder.h"
#include "update/ControllerLock.h"
#include "update/FirmwareBackup.h"
#include "update/UpdateVerdict.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Lumo;
using Lhl2::VirtualControllerSettings;
using Lumo::GP::TimeScale;
using namespace std::chrono_literals;

namespace {

// Set when the worker enters its final wait; optionally makes that wait real
// time so a test can act during it.
Lumo::GP::WaitEvent g_finalWait;
std::atomic<bool> g_slowFinalWait{false};
// The logic whose outcome the final wait looks at.
const VQ4UpdaterUpgradeLogic* g_watched = nullptr;
std::atomic<int> g_resultDuringFinalWait{99};

void watchSleeps(std::chrono::milliseconds d) {
    if (d.count() != VQ4UpdaterUpgradeLogic::kRebootWaitMs)
        return;
    if (g_watched)
        g_resultDuringFinalWait = g_watched->result();
    if (g_slowFinalWait)
        TimeScale::setFactor(1);
    g_finalWait.set();
}

class VQ4UpdaterUpgradeLogicTest : public ::testing::Test {
protected:
    // Its locks apart from those of the tests running beside it.
    Lumo::Testing::PrivateRuntimeDirectory runtimeDirectory;

    void SetUp() override {
        saved = TimeScale::factor();
        TimeScale::setFactor(0.005);
        g_finalWait.reset();
        g_slowFinalWait = false;
        TimeScale::setSleepObserver(watchSleeps);
    }
    void TearDown() override {
        TimeScale::setSleepObserver(nullptr);
        g_watched = nullptr;
        TimeScale::setFactor(saved);
    }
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
    std::int32_t awaitResult() { return result.await(); }
    // Scans once a second, at most 30 times, until the controller is back.
    bool scanUntilBack(VQ4UpdaterUpgradeLogic& logic) {
        for (int i = 0; i < 30; ++i) {
            if (logic.scanForDevice())
                return true;
            TimeScale::sleep(1000ms);
        }
        return false;
    }
    double saved = 1;
    Testing::UpdateRecorder result;
};

// What the logic says of the controller it took, as separate values.
void describe(VQ4UpdaterUpgradeLogic& logic, Lhl2::USBDeviceInfo& info, std::string& installed,
              std::string& newest, bool& available) {
    const IUpdateLogic::tDeviceInfo d = logic.deviceInfo();
    info = d.identity;
    installed = d.installedRevision;
    newest = d.newestRevision;
    available = d.updateAvailable;
}

} // namespace

TEST_F(VQ4UpdaterUpgradeLogicTest, DeviceInfoRevisionsAndTheUpdateRule) {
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
        describe(logic, info, installed, newest, available);
        EXPECT_EQ(installed, c.installed);
        EXPECT_EQ(newest, "0.2.7");
        EXPECT_EQ(available, c.available) << c.installed;
        EXPECT_EQ(info.serialNumber, sim.controller().settings().serialNumber);
    }
}

TEST_F(VQ4UpdaterUpgradeLogicTest, NoControllerIsDescribedAsNoneWithTheNewestRevision) {
    VQ4UpdaterUpgradeLogic logic;
    EXPECT_FALSE(logic.scanForDevice());
    const IUpdateLogic::tDeviceInfo none = logic.deviceInfo();
    EXPECT_EQ(none.identity.releaseNumber, 0);
    EXPECT_EQ(none.identity.serialNumber, "");
    EXPECT_EQ(none.installedRevision, "");
    EXPECT_EQ(none.newestRevision, "0.2.7");
    EXPECT_FALSE(none.updateAvailable);
}

TEST_F(VQ4UpdaterUpgradeLogicTest, ControllerAlreadyInDfuModeNeedsNoDetach) {
    auto s = controller();
    s.startInDfuMode = true;
    s.bootLoaderRelease = 0x0100;
    VirtualControllerSetup sim(s);
    VQ4UpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.scanForDevice()) << "found by the second pass";
    // Its boot loader answers; whatever release that reports, the firmware
    // is unknown, and the controller is never called up to date.
    Lhl2::USBDeviceInfo info;
    std::string installed, newest;
    bool available = false;
    describe(logic, info, installed, newest, available);
    EXPECT_EQ(installed, "DFU mode");
    EXPECT_TRUE(available);
    EXPECT_TRUE(logic.enterDfuMode());
    EXPECT_TRUE(logic.findDfuDevice());
    EXPECT_EQ(sim.controller().detachRequests(), 0u);
}

TEST_F(VQ4UpdaterUpgradeLogicTest, StartInRuntimeModeGivesMinusOneAndNoWorker) {
    VirtualControllerSetup sim(controller());
    VQ4UpdaterUpgradeLogic logic;
    EXPECT_FALSE(logic.isUpdateRunning()) << "no worker ever started";
    ASSERT_TRUE(logic.scanForDevice());
    EXPECT_FALSE(result.start(logic));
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
        g_watched = &logic;
        ASSERT_TRUE(result.start(logic));
        EXPECT_EQ(awaitResult(), 1) << (tolerant ? "tolerant" : "rebooting");
        EXPECT_EQ(g_resultDuringFinalWait.load(), 0) << "1 only after the final wait";
        EXPECT_EQ(logic.confirmedBytes(), FirmwareImage::builtIn().size());
        ASSERT_TRUE(scanUntilBack(logic));
        Lhl2::USBDeviceInfo info;
        std::string installed, newest;
        bool available = true;
        describe(logic, info, installed, newest, available);
        EXPECT_EQ(installed, "0.2.7");
        EXPECT_FALSE(available);
        auto image = FirmwareImage::builtIn().bytes();
        EXPECT_EQ(sim.controller().flashImage(),
                  std::vector<std::uint8_t>(image.begin(), image.end()));
        EXPECT_FALSE(logic.isUpdateRunning());
    }
}

// A stop once the image is written cuts only the wait for the reboot, and
// the outcome is still told: the flash holds the image.
TEST_F(VQ4UpdaterUpgradeLogicTest, StopDuringTheFinalWaitCutsItAndTellsTheOutcome) {
    VirtualControllerSetup sim(controller());
    VQ4UpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.scanForDevice());
    ASSERT_TRUE(logic.enterDfuMode());
    armFinalWait(true);
    ASSERT_TRUE(result.start(logic));
    g_finalWait.wait();
    EXPECT_TRUE(logic.isUpdateRunning());
    logic.stopUpdate();
    EXPECT_FALSE(logic.isUpdateRunning()) << "the worker ended at once";
    EXPECT_EQ(result.await(), IUpdateLogic::eSucceeded);
    EXPECT_EQ(result.outcome().downloadedBytes, FirmwareImage::builtIn().size());
}

// A stop while the installed firmware is being saved, before the first
// block: nothing is written, the backup is kept, and the controller waits
// in DFU mode with its firmware, where the next update takes it.
TEST_F(VQ4UpdaterUpgradeLogicTest, AStopBeforeTheFirstBlockWritesNothing) {
    char folder[] = "/tmp/vq4-stop-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    auto s = controller();
    ASSERT_TRUE(VirtualControllerSetup::applyFault("can-upload", s));
    // A slow read-back (10 ms per upload request at this scale, two seconds
    // in all, each well within the channel's time-out), so that the stop
    // surely comes while it runs.
    TimeScale::setFactor(0.05);
    s.uploadLatency = std::chrono::milliseconds(200);
    VirtualControllerSetup sim(s);
    const std::vector<std::uint8_t> before = sim.controller().flashImage();
    {
        VQ4UpdaterUpgradeLogic logic;
        logic.setBackupFolder(folder);
        ASSERT_TRUE(logic.scanForDevice() && logic.enterDfuMode() && result.start(logic));
        while (result.load() == IUpdateLogic::eRunning && result.phases().empty())
            std::this_thread::sleep_for(100us);
        ASSERT_EQ(result.phases().front(), IUpdateLogic::ePhaseBackingUp);
        logic.stopUpdate();
        EXPECT_EQ(result.await(), IUpdateLogic::eStopped);
        EXPECT_EQ(result.outcome().downloadedBytes, 0u);
        EXPECT_NE(result.outcome().backupFile, "") << "the backup is kept";
        EXPECT_EQ(sim.controller().blocksReceived(), 0u);
        EXPECT_EQ(sim.controller().flashImage(), before);
        EXPECT_EQ(sim.controller().mode(), Lhl2::VirtualController::eDfuMode);

        Testing::UpdateRecorder again;
        ASSERT_TRUE(logic.scanForDevice() && logic.enterDfuMode()) << "found in DFU mode";
        ASSERT_TRUE(again.start(logic));
        EXPECT_EQ(again.await(), IUpdateLogic::eSucceeded);
    }
    std::system((std::string("rm -rf ") + folder).c_str());
}

TEST_F(VQ4UpdaterUpgradeLogicTest, NoSecondWorkerWhileTheFirstStillRuns) {
    VirtualControllerSetup sim(controller());
    VQ4UpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.scanForDevice() && logic.enterDfuMode());
    armFinalWait(true);
    ASSERT_TRUE(result.start(logic));
    g_finalWait.wait();
    Testing::UpdateRecorder second;
    EXPECT_FALSE(second.start(logic));
    EXPECT_EQ(result.load(), 0) << "the first one goes on";
    logic.stopUpdate();
}

TEST_F(VQ4UpdaterUpgradeLogicTest, EveryFaultEndsInItsResultWithoutAHang) {
    // Faults that keep the controller out of DFU mode.
    for (const char* fault :
         {"refuse-detach", "no-reappearance", "transfer-size=0", "transfer-size=8192"}) {
        auto s = controller();
        ASSERT_TRUE(VirtualControllerSetup::applyFault(fault, s));
        VirtualControllerSetup sim(s);
        VQ4UpdaterUpgradeLogic logic;
        ASSERT_TRUE(logic.scanForDevice());
        EXPECT_FALSE(logic.enterDfuMode()) << fault;
    }
    // Faults that fail the transfer before every block is taken.
    for (const char* fault : {"error-at-block=5", "pending-at-block=3", "disconnect-at-block=9",
                              "stuck-busy", "short-answer-at-block=5", "manifest-after-block=5"}) {
        auto s = controller();
        ASSERT_TRUE(VirtualControllerSetup::applyFault(fault, s));
        VirtualControllerSetup sim(s);
        VQ4UpdaterUpgradeLogic logic;
        ASSERT_TRUE(logic.scanForDevice());
        ASSERT_TRUE(logic.enterDfuMode()) << fault;
        ASSERT_TRUE(result.start(logic));
        EXPECT_EQ(awaitResult(), -2) << fault;
        EXPECT_LT(result.outcome().downloadedBytes, FirmwareImage::builtIn().size()) << fault;
    }
    // Faults after every block was taken and manifestation began: the
    // flash holds the image, and whether the controller comes back running
    // it is the verdict's to say.
    for (const std::vector<const char*>& faults : std::vector<std::vector<const char*>>{
             {"get-state-fails"}, {"no-return"}, {"tolerant", "stuck-in-manifest"}}) {
        auto s = controller();
        for (const char* fault : faults)
            ASSERT_TRUE(VirtualControllerSetup::applyFault(fault, s));
        VirtualControllerSetup sim(s);
        VQ4UpdaterUpgradeLogic logic;
        ASSERT_TRUE(logic.scanForDevice() && logic.enterDfuMode() && result.start(logic));
        EXPECT_EQ(awaitResult(), 1) << faults.back();
        EXPECT_EQ(result.outcome().downloadedBytes, FirmwareImage::builtIn().size())
            << faults.back();
        const auto image = FirmwareImage::builtIn().bytes();
        EXPECT_EQ(sim.controller().flashImage(),
                  std::vector<std::uint8_t>(image.begin(), image.end()))
            << faults.back();
    }
    {
        auto s = controller();
        ASSERT_TRUE(VirtualControllerSetup::applyFault("return-revision=0.2.5", s));
        VirtualControllerSetup sim(s);
        VQ4UpdaterUpgradeLogic logic;
        ASSERT_TRUE(logic.scanForDevice() && logic.enterDfuMode() && result.start(logic));
        EXPECT_EQ(awaitResult(), 1) << "the download itself succeeded";
        ASSERT_TRUE(scanUntilBack(logic));
        Lhl2::USBDeviceInfo info;
        std::string installed, newest;
        bool available = false;
        describe(logic, info, installed, newest, available);
        EXPECT_EQ(installed, "0.2.5");
        EXPECT_TRUE(available);
    }
}

// The transfer size the runtime functional descriptor states is checked
// before DETACH: one the engine cannot use leaves the controller running its
// firmware instead of in DFU mode for nothing. A runtime descriptor that
// states none (0) leaves the decision to the DFU-mode one.
TEST_F(VQ4UpdaterUpgradeLogicTest, UnusableRuntimeTransferSizeIsRefusedBeforeDetach) {
    const struct {
        std::uint16_t runtimeTransferSize;
        bool entersDfuMode;
    } cases[] = {{8192, false}, {65535, false}, {8191, true}, {0, true}};
    setenv("LUMO_DEBUG_OUTPUT", "1", 1);
    for (const auto& k : cases) {
        auto s = controller();
        s.runtimeTransferSize = k.runtimeTransferSize;
        VirtualControllerSetup sim(s);
        VQ4UpdaterUpgradeLogic logic;
        ASSERT_TRUE(logic.scanForDevice());
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(logic.enterDfuMode(), k.entersDfuMode) << k.runtimeTransferSize;
        const std::string trace = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(sim.controller().detachRequests(), k.entersDfuMode ? 1u : 0u);
        if (!k.entersDfuMode) {
            EXPECT_EQ(sim.controller().mode(), Lhl2::VirtualController::eRuntime);
            EXPECT_EQ(trace, "VQ4UpdaterUpgradeLogic: Unsupported wTransferSize (" +
                                 std::to_string(k.runtimeTransferSize) +
                                 ") in runtime mode; DETACH not sent\n");
        }
    }
    unsetenv("LUMO_DEBUG_OUTPUT");
}

TEST_F(VQ4UpdaterUpgradeLogicTest, DestroyingTheLogicDuringADownloadLetsTheDownloadFinish) {
    auto s = controller();
    s.busyPollsPerBlock = 3;
    s.attributes |= Lhl2::Dfu::kManifestationTolerant;
    VirtualControllerSetup sim(s);
    {
        VQ4UpdaterUpgradeLogic logic;
        ASSERT_TRUE(logic.scanForDevice() && logic.enterDfuMode() && result.start(logic));
        while (logic.confirmedBytes() == 0)
            std::this_thread::sleep_for(100us);
    }
    EXPECT_EQ(sim.controller().blocksReceived(), 219u) << "every block was written";
    EXPECT_EQ(result.outcome().result, IUpdateLogic::eRunning)
        << "no outcome is told: only the final wait was interrupted";
}

namespace {

using VQ4UpdaterUpgradeLogicDeathTest = VQ4UpdaterUpgradeLogicTest;

} // namespace

// exit() called while the worker writes (by anything: a library, a handler)
// would run the static destructors under the worker and under the helper
// threads that report the controller's reboot. The transfer finishes
// first, then the process ends with the code exit() was given and without
// those destructors (the sanitizers would report them).
TEST_F(VQ4UpdaterUpgradeLogicDeathTest, ExitDuringADownloadLetsTheTransferFinishFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto s = controller();
    s.busyPollsPerBlock = 3;
    s.attributes |= Lhl2::Dfu::kManifestationTolerant;
    const std::string size = std::to_string(FirmwareImage::builtIn().size());
    EXPECT_EXIT(
        {
            VirtualControllerSetup sim(s);
            VQ4UpdaterUpgradeLogic logic;
            if (!logic.scanForDevice() || !logic.enterDfuMode())
                std::_Exit(99);
            result.start(logic);
            while (logic.confirmedBytes() == 0)
                std::this_thread::sleep_for(100us);
            std::exit(3);
        },
        ::testing::ExitedWithCode(3),
        "an update is running: its firmware transfer is finished first; do not disconnect the "
        "controller from USB.\n.*: the firmware transfer has ended \\(" +
            size + " of " + size + " bytes taken by the controller\\)");
}

namespace {

// Controllers on a virtual bus of the test's own, for the cases one
// simulation set-up cannot show (several controllers, a controller replaced).
class TestBus {
public:
    explicit TestBus(
        std::shared_ptr<Lhl2::VirtualDriver> driver = std::make_shared<Lhl2::VirtualDriver>())
        : m_driver(std::move(driver)) {
        Lhl2::DriverRegistry::instance().add(m_driver);
    }
    ~TestBus() {
        for (auto& c : m_controllers)
            c->unplug();
        Lhl2::DriverRegistry::instance().remove(m_driver);
        m_driver->detachAll();
    }
    Lhl2::VirtualController& plug(const VirtualControllerSettings& s) {
        auto c = std::make_shared<Lhl2::VirtualController>(s);
        m_driver->attach(c);
        c->plug();
        m_controllers.push_back(c);
        return *c;
    }

private:
    std::shared_ptr<Lhl2::VirtualDriver> m_driver;
    std::vector<std::shared_ptr<Lhl2::VirtualController>> m_controllers;
};

// The virtual driver posing as hardware: what the program must treat as a
// real controller.
class HardwareLikeDriver : public Lhl2::VirtualDriver {
public:
    bool isVirtual() const override { return false; }
};

std::string installedRevision(VQ4UpdaterUpgradeLogic& logic) {
    Lhl2::USBDeviceInfo info;
    std::string installed, newest;
    bool available = false;
    describe(logic, info, installed, newest, available);
    return installed;
}

} // namespace

// The DFU 1.1 host's USB resets: after DETACH to a controller without
// bitWillDetach, and after the manifestation of one that waits in
// dfuMANIFEST-WAIT-RESET; none for one that reboots by itself; the final reset
// for a tolerant one. Each update is confirmed by the revision it reports.
TEST_F(VQ4UpdaterUpgradeLogicTest, HostResetsForEveryKindOfController) {
    const struct {
        const char* faults[2];
        std::uint32_t resets;
    } cases[] = {
        {{nullptr, nullptr}, 0},
        {{"no-will-detach", nullptr}, 1},
        {{"manifest-wait-reset", nullptr}, 1},
        {{"no-will-detach", "manifest-wait-reset"}, 2},
        {{"tolerant", nullptr}, 1},
    };
    for (const auto& k : cases) {
        auto s = controller();
        std::string name;
        for (const char* f : k.faults)
            if (f) {
                ASSERT_TRUE(VirtualControllerSetup::applyFault(f, s));
                name += std::string(f) + " ";
            }
        VirtualControllerSetup sim(s);
        VQ4UpdaterUpgradeLogic logic;
        ASSERT_TRUE(logic.scanForDevice());
        ASSERT_TRUE(logic.enterDfuMode()) << name;
        ASSERT_TRUE(result.start(logic));
        EXPECT_EQ(awaitResult(), 1) << name;
        ASSERT_TRUE(scanUntilBack(logic)) << name;
        EXPECT_EQ(installedRevision(logic), "0.2.7") << name;
        EXPECT_EQ(sim.controller().resetRequests(), k.resets) << name;
        EXPECT_EQ(sim.controller().detachRequests(), 1u) << name;
    }
}

// RETRY after a failed switch: the controller is found in DFU mode whether the
// logic's device was left closed (it never came back) or open in runtime
// mode (the detach was refused), once the user has brought it up in DFU mode.
TEST_F(VQ4UpdaterUpgradeLogicTest, RetryFindsTheControllerInDfuModeFromAClosedOrRuntimeDevice) {
    for (const char* fault : {"no-reappearance", "refuse-detach"}) {
        TestBus bus;
        auto s = controller();
        ASSERT_TRUE(VirtualControllerSetup::applyFault(fault, s));
        auto& first = bus.plug(s);
        VQ4UpdaterUpgradeLogic logic;
        ASSERT_TRUE(logic.scanForDevice());
        EXPECT_FALSE(logic.enterDfuMode()) << fault;
        first.unplug();
        auto again = controller();
        again.startInDfuMode = true;
        again.location = "replugged";
        bus.plug(again);
        EXPECT_TRUE(logic.findDfuDevice()) << fault;
        ASSERT_TRUE(result.start(logic));
        EXPECT_EQ(awaitResult(), 1) << fault;
    }
}

TEST_F(VQ4UpdaterUpgradeLogicTest, FailedDownloadIsAbortedThenReset) {
    auto s = controller();
    s.faults.errorStatusAtBlock = 5;
    VirtualControllerSetup sim(s);
    VQ4UpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.scanForDevice() && logic.enterDfuMode() && result.start(logic));
    EXPECT_EQ(awaitResult(), -2);
    EXPECT_EQ(sim.controller().abortRequests(), 1u);
    EXPECT_EQ(sim.controller().resetRequests(), 1u);
}

// With several controllers connected the logic does not guess: it takes
// the one chosen by serial number, else none, and names them. A controller
// in DFU mode counts as one of them.
TEST_F(VQ4UpdaterUpgradeLogicTest, WithSeveralControllersOnlyTheChosenOneIsTaken) {
    for (bool secondInDfuMode : {false, true}) {
        TestBus bus;
        auto a = controller(0x0025);
        a.serialNumber = "VQ4-A";
        a.location = "a";
        auto b = controller(0x0026);
        b.serialNumber = "VQ4-B";
        b.location = "b";
        b.startInDfuMode = secondInDfuMode;
        bus.plug(a);
        bus.plug(b);
        VQ4UpdaterUpgradeLogic logic;
        EXPECT_FALSE(logic.scanForDevice());
        EXPECT_EQ(logic.severalControllers(), (std::vector<std::string>{"VQ4-A", "VQ4-B"}));
        EXPECT_EQ(logic.scanFailure(), "") << "the bus was searched";

        logic.chooseSerial("VQ4-B");
        ASSERT_TRUE(logic.scanForDevice());
        EXPECT_TRUE(logic.severalControllers().empty());
        Lhl2::USBDeviceInfo info;
        std::string installed, newest;
        bool available = false;
        describe(logic, info, installed, newest, available);
        EXPECT_EQ(info.serialNumber, "VQ4-B");
        EXPECT_EQ(installed, secondInDfuMode ? "DFU mode" : "0.2.6");

        logic.chooseSerial("VQ4-C");
        EXPECT_FALSE(logic.scanForDevice());
        EXPECT_TRUE(logic.severalControllers().empty());
    }
}

// After the update the logic looks for the controller it updated, also
// when another one (here at the newest release) has been connected since.
TEST_F(VQ4UpdaterUpgradeLogicTest, TheUpdatedControllerIsFoundBackAmongOthers) {
    TestBus bus;
    auto a = controller(0x0026);
    a.serialNumber = "VQ4-A";
    a.location = "a";
    bus.plug(a);
    VQ4UpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.scanForDevice() && logic.enterDfuMode() && result.start(logic));
    auto b = controller(0x0027);
    b.serialNumber = "VQ4-B";
    b.location = "b";
    bus.plug(b);
    EXPECT_EQ(awaitResult(), 1);
    ASSERT_TRUE(scanUntilBack(logic));
    Lhl2::USBDeviceInfo info;
    std::string installed, newest;
    bool available = true;
    describe(logic, info, installed, newest, available);
    EXPECT_EQ(info.serialNumber, "VQ4-A");
    EXPECT_EQ(installed, "0.2.7");
}

// A controller whose manifestation looked failed to the engine (it came back
// only after the search had given up) but that runs the new release is not
// reported as failed.
TEST_F(VQ4UpdaterUpgradeLogicTest, ControllerBackWithTheNewestReleaseIsNeverReportedAsFailed) {
    auto s = controller();
    s.detachTimeout = 0;
    s.rebootDelay = std::chrono::milliseconds(12000);
    VirtualControllerSetup sim(s);
    VQ4UpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.scanForDevice() && logic.enterDfuMode() && result.start(logic));
    EXPECT_EQ(awaitResult(), 1);
    ASSERT_TRUE(scanUntilBack(logic));
    EXPECT_EQ(installedRevision(logic), "0.2.7");
}

// The same late return, but the new firmware does not start: the controller
// comes back as its boot loader in DFU mode, which reports the newest
// release all the same. The image was written; the verdict on what came back
// is no success.
TEST_F(VQ4UpdaterUpgradeLogicTest, ABootLoaderReportingTheNewestReleaseIsNoSuccess) {
    auto s = controller();
    s.detachTimeout = 0;
    s.rebootDelay = std::chrono::milliseconds(12000);
    s.faults.firmwareDoesNotStart = true;
    s.bootLoaderRelease = 0x0027;
    VirtualControllerSetup sim(s);
    VQ4UpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.scanForDevice() && logic.enterDfuMode() && result.start(logic));
    EXPECT_EQ(awaitResult(), 1);
    UpdateVerdict::eOutcome seen = UpdateVerdict::eNotBack;
    for (int look = 0; look <= UpdateVerdict::kRebootChecks && !UpdateVerdict::isSettled(seen);
         ++look) {
        if (look > 0)
            TimeScale::sleep(UpdateVerdict::kRebootCheckInterval);
        seen = UpdateVerdict::classify(UpdateVerdict::look(logic), s.serialNumber);
    }
    EXPECT_EQ(seen, UpdateVerdict::eBootLoaderOnly);
}

// While the worker downloads, every device operation from another thread is
// refused and touches nothing (ThreadSanitizer watches this test too).
TEST_F(VQ4UpdaterUpgradeLogicTest, DeviceOperationsAreRefusedWhileTheWorkerRuns) {
    auto s = controller();
    s.pollTimeoutMs = 1000; // a scaled second per block
    VirtualControllerSetup sim(s);
    VQ4UpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.scanForDevice() && logic.enterDfuMode() && result.start(logic));
    while (logic.confirmedBytes() == 0)
        std::this_thread::sleep_for(100us);
    const auto detaches = sim.controller().detachRequests();
    EXPECT_FALSE(logic.scanForDevice());
    EXPECT_FALSE(logic.enterDfuMode());
    EXPECT_FALSE(logic.findDfuDevice());
    Testing::UpdateRecorder other;
    EXPECT_FALSE(other.start(logic));
    EXPECT_EQ(other.load(), -1);
    const IUpdateLogic::tDeviceInfo seen = logic.deviceInfo();
    EXPECT_EQ(seen.identity.serialNumber, "") << "no controller is read";
    EXPECT_EQ(seen.installedRevision, "");
    EXPECT_EQ(seen.newestRevision, "0.2.7");
    EXPECT_FALSE(seen.updateAvailable);
    const auto otherBytes =
        Lhl2::FirmwareImageLayout::makeImage(FirmwareImage::kStandardSize, 0x0030, true);
    EXPECT_FALSE(logic.setImage(FirmwareImage(otherBytes, 0x0030)));
    EXPECT_EQ(logic.newestRelease(), 0x0027);
    EXPECT_EQ(result.load(), 0) << "still downloading";
    EXPECT_EQ(awaitResult(), 1);
    EXPECT_EQ(sim.controller().detachRequests(), detaches);
    const auto builtIn = FirmwareImage::builtIn().bytes();
    EXPECT_EQ(sim.controller().flashImage(),
              std::vector<std::uint8_t>(builtIn.begin(), builtIn.end()))
        << "the image the worker started with, whole";
    EXPECT_TRUE(scanUntilBack(logic)) << "allowed again once the worker is done";
}

// An image given later (a firmware file) is the newest one reported and the
// one written; the logic keeps its bytes alive through the owner it was
// given, so the caller may let go of them.
TEST_F(VQ4UpdaterUpgradeLogicTest, AnImageSetLaterIsReportedAndWritten) {
    VirtualControllerSetup sim(controller(0x0027));
    VQ4UpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.scanForDevice());
    Lhl2::USBDeviceInfo info;
    std::string installed, newest;
    bool available = true;
    describe(logic, info, installed, newest, available);
    EXPECT_FALSE(available) << "0.2.7 runs already";

    auto bytes = std::make_shared<std::vector<std::uint8_t>>(
        Lhl2::FirmwareImageLayout::makeImage(FirmwareImage::kStandardSize, 0x0030, true));
    const std::vector<std::uint8_t> expected = *bytes;
    ASSERT_TRUE(logic.setImage(FirmwareImage(*bytes, 0x0030, std::nullopt, "/tmp/new.dfu"), bytes));
    bytes.reset();
    EXPECT_EQ(logic.image().file(), "/tmp/new.dfu");
    describe(logic, info, installed, newest, available);
    EXPECT_EQ(installed, "0.2.7");
    EXPECT_EQ(newest, "0.3.0");
    EXPECT_TRUE(available);

    ASSERT_TRUE(logic.enterDfuMode());
    ASSERT_TRUE(result.start(logic));
    EXPECT_EQ(awaitResult(), 1);
    EXPECT_EQ(sim.controller().flashImage(), expected);
    ASSERT_TRUE(scanUntilBack(logic));
    describe(logic, info, installed, newest, available);
    EXPECT_EQ(installed, "0.3.0");
    EXPECT_FALSE(available);
}

// An image that failed its checks (here a damaged copy of the built-in one,
// against what the build recorded) is written to no controller, not even
// the virtual one: nothing is sent, not even DETACH.
TEST_F(VQ4UpdaterUpgradeLogicTest, AnImageThatFailedItsChecksIsNeverWritten) {
    const FirmwareImage& builtIn = FirmwareImage::builtIn();
    std::vector<std::uint8_t> damaged(builtIn.bytes().begin(), builtIn.bytes().end());
    damaged[5000] ^= 0x40;
    const FirmwareImage image(damaged, builtIn.releaseNumber(), builtIn.record());
    for (bool inDfuMode : {false, true}) {
        auto s = controller();
        s.startInDfuMode = inDfuMode;
        VirtualControllerSetup sim(s);
        VQ4UpdaterUpgradeLogic logic(image);
        ASSERT_TRUE(logic.scanForDevice());
        EXPECT_EQ(logic.imageRefusal(), VQ4UpdaterUpgradeLogic::eImageFailedChecks);
        EXPECT_FALSE(logic.enterDfuMode());
        EXPECT_FALSE(logic.findDfuDevice());
        EXPECT_FALSE(result.start(logic));
        EXPECT_EQ(result.load(), -1);
        logic.runUpdate();
        EXPECT_EQ(logic.result(), -1) << "the worker's body refuses it too";
        EXPECT_EQ(sim.controller().detachRequests(), 0u);
        EXPECT_EQ(sim.controller().blocksReceived(), 0u);
    }
}

// The generated test image never reaches a real controller: nothing is sent
// to it, not even DETACH. An image of the controller's own goes through.
TEST_F(VQ4UpdaterUpgradeLogicTest, TestImageIsNeverWrittenToARealController) {
    ASSERT_TRUE(FirmwareImage::builtIn().isTestImage());
    auto realBytes =
        Lhl2::FirmwareImageLayout::makeImage(FirmwareImage::kStandardSize, 0x0027, false);
    const FirmwareImage real(realBytes, 0x0027);
    EXPECT_FALSE(real.isTestImage());
    for (bool inDfuMode : {false, true}) {
        TestBus bus(std::make_shared<HardwareLikeDriver>());
        auto s = controller();
        s.startInDfuMode = inDfuMode;
        auto& c = bus.plug(s);
        VQ4UpdaterUpgradeLogic refusing;
        ASSERT_TRUE(refusing.scanForDevice());
        EXPECT_EQ(refusing.imageRefusal(), VQ4UpdaterUpgradeLogic::eTestImageForRealController);
        EXPECT_FALSE(refusing.enterDfuMode());
        EXPECT_FALSE(refusing.findDfuDevice());
        EXPECT_FALSE(result.start(refusing));
        EXPECT_EQ(result.load(), -1);
        EXPECT_EQ(c.detachRequests(), 0u);
        EXPECT_EQ(c.blocksReceived(), 0u);

        VQ4UpdaterUpgradeLogic willing(real);
        ASSERT_TRUE(willing.scanForDevice());
        EXPECT_FALSE(willing.imageRefused());
        ASSERT_TRUE(willing.enterDfuMode());
        ASSERT_TRUE(result.start(willing));
        EXPECT_EQ(awaitResult(), 1);
        EXPECT_EQ(c.flashImage(), realBytes);
    }
}

// In a build with the maker's keys a file the maker did not sign reaches no
// real controller (nothing is sent, not even DETACH) unless the user
// allows it; the virtual controller takes it, and so does every controller
// when the file is the maker's or the build could not tell.
TEST_F(VQ4UpdaterUpgradeLogicTest, AFileTheMakerDidNotSignReachesARealControllerOnlyWhenAllowed) {
    const auto bytes =
        Lhl2::FirmwareImageLayout::makeImage(FirmwareImage::kStandardSize, 0x0027, false);
    const struct {
        const char* name;
        FirmwareOrigin origin;
    } origins[] = {
        {"unsigned", FirmwareOrigin::unsignedFile("fw.bin.minisig")},
        {"signed", FirmwareOrigin::makerSigned("fw.bin.minisig", 0x0123456789ABCDEF, "0.2.7")},
        {"uncheckable", FirmwareOrigin::uncheckable("fw.bin.minisig", false)},
    };
    for (const auto& o : origins) {
        const FirmwareImage image(bytes, 0x0027, std::nullopt, "fw.bin", o.origin);
        for (bool real : {true, false}) {
            for (bool allowed : {false, true}) {
                SCOPED_TRACE(std::string(o.name) + (real ? ", real" : ", virtual") +
                             (allowed ? ", allowed" : ""));
                const bool unsignedForReal = o.origin.needsPermission() && real;
                TestBus bus(real ? std::make_shared<HardwareLikeDriver>()
                                 : std::make_shared<Lhl2::VirtualDriver>());
                auto& c = bus.plug(controller());
                VQ4UpdaterUpgradeLogic logic(image);
                logic.allowUnsigned(allowed);
                ASSERT_TRUE(logic.scanForDevice());
                if (unsignedForReal && !allowed) {
                    EXPECT_EQ(logic.imageRefusal(),
                              VQ4UpdaterUpgradeLogic::eUnsignedForRealController);
                    EXPECT_FALSE(logic.enterDfuMode());
                    EXPECT_FALSE(logic.findDfuDevice());
                    EXPECT_FALSE(result.start(logic));
                    EXPECT_EQ(c.detachRequests(), 0u);
                    EXPECT_EQ(c.blocksReceived(), 0u);
                    continue;
                }
                EXPECT_EQ(logic.writesUnsignedImage(), unsignedForReal);
                ASSERT_TRUE(logic.enterDfuMode());
                ASSERT_TRUE(result.start(logic));
                EXPECT_EQ(awaitResult(), 1);
                EXPECT_EQ(c.flashImage(), bytes);
            }
        }
    }
}

// One updater per controller: while one logic has the controller (from the
// switch into DFU mode on), a second one for the same controller refuses
// before anything is sent, and says who has it.
TEST_F(VQ4UpdaterUpgradeLogicTest, ASecondUpdaterOfTheSameControllerSendsNothing) {
    VirtualControllerSetup sim(controller());
    auto first = std::make_unique<VQ4UpdaterUpgradeLogic>();
    ASSERT_TRUE(first->scanForDevice() && first->enterDfuMode());
    EXPECT_EQ(first->inUseBy(), "");

    VQ4UpdaterUpgradeLogic second;
    ASSERT_TRUE(second.scanForDevice()) << "it may look at the controller";
    const std::string holder = "another program (process " + std::to_string(getpid()) + ")";
    EXPECT_FALSE(second.enterDfuMode());
    EXPECT_EQ(second.inUseBy(), holder);
    EXPECT_FALSE(second.findDfuDevice());
    EXPECT_FALSE(result.start(second));
    EXPECT_EQ(result.load(), VQ4UpdaterUpgradeLogic::eNotStarted);
    EXPECT_EQ(sim.controller().detachRequests(), 1u) << "only the first one's";
    EXPECT_EQ(sim.controller().abortRequests(), 0u);
    EXPECT_EQ(sim.controller().resetRequests(), 0u);

    first.reset();
    EXPECT_TRUE(second.findDfuDevice());
    EXPECT_EQ(second.inUseBy(), "");
}

// Where no lock can be had (here the lock folder is a file), no controller,
// real or virtual, in runtime or DFU mode, gets anything, and lockProblem
// says why; once the folder can be used, the controller is taken.
TEST_F(VQ4UpdaterUpgradeLogicTest, WithoutALockNothingIsSent) {
    const auto bytes =
        Lhl2::FirmwareImageLayout::makeImage(FirmwareImage::kStandardSize, 0x0027, false);
    const FirmwareImage image(bytes, 0x0027);
    const std::string notAFolder = runtimeDirectory.path() + "/not-a-folder";
    std::fclose(std::fopen(notAFolder.c_str(), "w"));
    for (bool real : {true, false}) {
        for (bool inDfuMode : {false, true}) {
            SCOPED_TRACE(std::string(real ? "real" : "virtual") +
                         (inDfuMode ? ", in DFU mode" : ""));
            TestBus bus(real ? std::make_shared<HardwareLikeDriver>()
                             : std::make_shared<Lhl2::VirtualDriver>());
            auto s = controller();
            s.startInDfuMode = inDfuMode;
            auto& c = bus.plug(s);
            VQ4UpdaterUpgradeLogic logic(image);
            ASSERT_TRUE(logic.scanForDevice());
            setenv("VQ4_LOCK_DIR", notAFolder.c_str(), 1);
            EXPECT_FALSE(logic.enterDfuMode());
            EXPECT_EQ(logic.lockProblem(), notAFolder + ": Not a directory");
            EXPECT_EQ(logic.inUseBy(), "");
            EXPECT_FALSE(logic.findDfuDevice());
            EXPECT_FALSE(result.start(logic));
            EXPECT_EQ(result.load(), VQ4UpdaterUpgradeLogic::eNotStarted);
            EXPECT_EQ(c.detachRequests(), 0u);
            EXPECT_EQ(c.blocksReceived(), 0u);
            EXPECT_EQ(c.abortRequests(), 0u);
            EXPECT_EQ(c.resetRequests(), 0u);

            setenv("VQ4_LOCK_DIR", runtimeDirectory.path().c_str(), 1);
            EXPECT_TRUE(logic.enterDfuMode());
            EXPECT_EQ(logic.lockProblem(), "");
        }
    }
}

// The front end at rest after an update gives the controller back: until
// then a second updater of the process is refused, also while the worker
// still waits for the reboot; afterwards it takes the controller. Serial
// numbers of any length take their locks.
TEST_F(VQ4UpdaterUpgradeLogicTest, TheControllerIsGivenBackAtRest) {
    const auto bytes =
        Lhl2::FirmwareImageLayout::makeImage(FirmwareImage::kStandardSize, 0x0027, false);
    const FirmwareImage image(bytes, 0x0027);
    for (std::size_t length : {11u, 80u, 300u}) {
        SCOPED_TRACE(length);
        TestBus bus(std::make_shared<HardwareLikeDriver>());
        auto s = controller();
        s.serialNumber = "VQ4-" + std::string(length - 4, '0');
        auto& c = bus.plug(s);
        VQ4UpdaterUpgradeLogic first(image);
        ASSERT_TRUE(first.scanForDevice());
        // The serial number as the controller reports it (USB strings are
        // short): what the lock is keyed by.
        const std::string serial = first.deviceInfo().identity.serialNumber;
        ASSERT_TRUE(first.enterDfuMode()) << first.lockProblem();
        armFinalWait(true);
        ASSERT_TRUE(result.start(first));
        g_finalWait.wait();
        first.releaseController(); // too early: the worker runs
        EXPECT_EQ(ControllerLock::take(serial).outcome, ControllerLock::eHeld);
        // The next 5 s waits are short again, and so is the stop's wait
        // for the worker.
        armFinalWait(false);
        TimeScale::setFactor(0.005);
        first.stopUpdate();
        while (first.isUpdateRunning()) {
        }

        VQ4UpdaterUpgradeLogic second(image);
        ASSERT_TRUE(scanUntilBack(second));
        const std::uint32_t detached = c.detachRequests();
        EXPECT_FALSE(second.enterDfuMode());
        EXPECT_EQ(second.inUseBy(), "another program (process " + std::to_string(getpid()) + ")");
        first.releaseController();
        EXPECT_TRUE(second.enterDfuMode()) << second.lockProblem();
        EXPECT_EQ(c.detachRequests(), detached + 1);
    }
}

namespace {

// A folder of the test's own for backups, removed with it.
class BackupFolder {
public:
    BackupFolder() {
        char name[] = "/tmp/vq4-backups-XXXXXX";
        m_path = mkdtemp(name);
    }
    ~BackupFolder() { std::system(("rm -rf " + m_path).c_str()); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(std::uint8_t(c));
        std::fclose(f);
    }
    return bytes;
}

// Every file in a folder.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// A controller that can give its firmware back has it kept before anything
// is written, and a tolerant one has what was written read back and
// compared. A backup is kept only when two reads agree and what they gave
// passes the image checks; otherwise nothing is written, not even a file,
// the problem says why, and the next update may go without a backup. A
// flash that reads back other bytes only after the write is a failure of
// its own.
TEST_F(VQ4UpdaterUpgradeLogicTest, BackupBeforeTheWriteAndVerifyAfterIt) {
    const std::string serial = VirtualControllerSettings().serialNumber;
    const struct {
        const char* name;
        std::vector<const char*> faults;
        std::int32_t result;
        bool backedUp;
        bool written;        // the new image reached the flash
        const char* problem; // part of it
    } cases[] = {
        {"no bitCanUpload: neither", {}, VQ4UpdaterUpgradeLogic::eSucceeded, false, true, ""},
        {"rebooting: backup only",
         {"can-upload"},
         VQ4UpdaterUpgradeLogic::eSucceeded,
         true,
         true,
         ""},
        {"tolerant: backup and verify",
         {"can-upload", "tolerant"},
         VQ4UpdaterUpgradeLogic::eSucceeded,
         true,
         true,
         ""},
        {"tolerant, a flash that reads back other bytes once written",
         {"can-upload", "tolerant", "upload-other-bytes-from=3"},
         VQ4UpdaterUpgradeLogic::eVerifyFailed,
         true,
         true,
         "the controller's flash differs from the firmware written at byte 1023"},
        {"the whole flash uploaded: the image kept",
         {"can-upload", "upload-whole-flash"},
         VQ4UpdaterUpgradeLogic::eSucceeded,
         true,
         true,
         ""},
        {"tolerant, the whole flash uploaded: the image kept, and verified",
         {"can-upload", "tolerant", "upload-whole-flash"},
         VQ4UpdaterUpgradeLogic::eSucceeded,
         true,
         true,
         ""},
        {"the backup's upload stalls",
         {"can-upload", "upload-stall-at-block=2"},
         VQ4UpdaterUpgradeLogic::eBackupFailed,
         false,
         false,
         "the controller's firmware could not be read back (upload failed)"},
        {"what is read back fails the image checks",
         {"can-upload", "upload-other-bytes"},
         VQ4UpdaterUpgradeLogic::eBackupFailed,
         false,
         false,
         "the firmware read back from the controller failed the image checks: its information "
         "block gives the CRC-32"},
        {"two reads differ",
         {"can-upload", "upload-other-bytes-from=2"},
         VQ4UpdaterUpgradeLogic::eBackupFailed,
         false,
         false,
         "two reads of the controller's firmware differ at byte 1023: its flash does not read "
         "back steadily"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BackupFolder folder;
        auto s = controller();
        for (const char* f : c.faults)
            ASSERT_TRUE(VirtualControllerSetup::applyFault(f, s));
        VirtualControllerSetup sim(s);
        const std::vector<std::uint8_t> before = sim.controller().flashImage();
        VQ4UpdaterUpgradeLogic logic;
        logic.setBackupFolder(folder.path());
        ASSERT_TRUE(logic.scanForDevice());
        ASSERT_TRUE(logic.enterDfuMode());
        ASSERT_TRUE(result.start(logic));
        EXPECT_EQ(awaitResult(), c.result) << logic.readBackProblem();
        const auto image = FirmwareImage::builtIn().bytes();
        EXPECT_EQ(sim.controller().flashImage() ==
                      std::vector<std::uint8_t>(image.begin(), image.end()),
                  c.written);
        EXPECT_EQ(sim.controller().blocksReceived() > 0, c.written);
        if (c.backedUp) {
            const std::string name = FirmwareBackup::fileName(serial, 0x0026, before);
            EXPECT_EQ(logic.lastBackup(), folder.path() + "/" + name);
            EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{name});
            EXPECT_EQ(fileBytes(logic.lastBackup()), FirmwareBackup::dfuFile(before, 0x0026));
        } else {
            EXPECT_EQ(logic.lastBackup(), "");
            EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{}) << "not even half a file";
        }
        EXPECT_NE(logic.readBackProblem().find(c.problem), std::string::npos)
            << logic.readBackProblem();
        EXPECT_EQ(logic.readBackProblem().empty(), c.result == VQ4UpdaterUpgradeLogic::eSucceeded);
        if (c.result == VQ4UpdaterUpgradeLogic::eBackupFailed) {
            // Nothing was written, and the controller runs its firmware
            // again; the user may then update it without a backup.
            ASSERT_TRUE(scanUntilBack(logic));
            Lhl2::USBDeviceInfo info;
            std::string installed, newest;
            bool available = false;
            describe(logic, info, installed, newest, available);
            EXPECT_EQ(installed, "0.2.6");
            logic.setBackupFolder("");
            ASSERT_TRUE(logic.enterDfuMode());
            ASSERT_TRUE(result.start(logic));
            EXPECT_EQ(awaitResult(), VQ4UpdaterUpgradeLogic::eSucceeded) << logic.readBackProblem();
            EXPECT_EQ(logic.lastBackup(), "");
            EXPECT_EQ(sim.controller().flashImage(),
                      std::vector<std::uint8_t>(image.begin(), image.end()));
        }
    }
}

// Backups of one controller that ran different firmware of the same release
// are kept side by side; one that cannot be made leaves both alone; the
// same firmware kept again is the file that holds it, not written again.
TEST_F(VQ4UpdaterUpgradeLogicTest, TwoBackupsNeverReplaceOneAnother) {
    BackupFolder folder;
    auto backUpOnce = [&](VirtualControllerSettings s, std::vector<const char*> faults,
                          std::vector<std::uint8_t>& installed) {
        ASSERT_TRUE(VirtualControllerSetup::applyFault("can-upload", s));
        for (const char* f : faults)
            ASSERT_TRUE(VirtualControllerSetup::applyFault(f, s));
        VirtualControllerSetup sim(s);
        installed = sim.controller().flashImage();
        VQ4UpdaterUpgradeLogic logic;
        logic.setBackupFolder(folder.path());
        ASSERT_TRUE(logic.scanForDevice());
        ASSERT_TRUE(logic.enterDfuMode());
        ASSERT_TRUE(result.start(logic));
        awaitResult();
        // The outcome stays with the recorder; the logic goes.
    };
    std::vector<std::uint8_t> first, second, again;
    auto larger = controller();
    larger.installedImageSize += 4096;
    ASSERT_NO_FATAL_FAILURE(backUpOnce(controller(), {}, first));
    ASSERT_NO_FATAL_FAILURE(backUpOnce(larger, {}, second));
    ASSERT_NE(first, second);
    const std::string serial = controller().serialNumber;
    const std::string firstFile =
        folder.path() + "/" + FirmwareBackup::fileName(serial, 0x26, first);
    const std::string secondFile =
        folder.path() + "/" + FirmwareBackup::fileName(serial, 0x26, second);
    ASSERT_EQ(filesIn(folder.path()).size(), 2u);
    struct stat before {};
    ASSERT_EQ(::stat(firstFile.c_str(), &before), 0);

    ASSERT_NO_FATAL_FAILURE(backUpOnce(controller(), {"upload-other-bytes"}, again));
    EXPECT_EQ(result.outcome().result, VQ4UpdaterUpgradeLogic::eBackupFailed);
    ASSERT_NO_FATAL_FAILURE(backUpOnce(controller(), {}, again));
    EXPECT_EQ(result.outcome().result, VQ4UpdaterUpgradeLogic::eSucceeded);
    EXPECT_EQ(result.outcome().backupFile, firstFile);

    EXPECT_EQ(filesIn(folder.path()).size(), 2u);
    EXPECT_EQ(fileBytes(firstFile), FirmwareBackup::dfuFile(first, 0x26));
    EXPECT_EQ(fileBytes(secondFile), FirmwareBackup::dfuFile(second, 0x26));
    struct stat after {};
    ASSERT_EQ(::stat(firstFile.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not written again";
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// A backup made on request restores the controller to what it held: after
// an update and the backup written back, the flash is the one before. Also
// from a controller that gives back its whole flash (the image, then erased
// bytes): the backup keeps the image, and the file is accepted.
TEST_F(VQ4UpdaterUpgradeLogicTest, ABackupRestoresTheFirmwareItWasMadeOf) {
    const std::vector<const char*> faultSets[] = {{"can-upload"},
                                                  {"can-upload", "upload-whole-flash"}};
    for (const auto& faults : faultSets) {
        SCOPED_TRACE(faults.back());
        BackupFolder folder;
        auto s = controller();
        for (const char* f : faults)
            ASSERT_TRUE(VirtualControllerSetup::applyFault(f, s));
        VirtualControllerSetup sim(s);
        const std::vector<std::uint8_t> before = sim.controller().flashImage();
        const std::string path = folder.path() + "/mine.dfu";
        {
            VQ4UpdaterUpgradeLogic logic;
            ASSERT_TRUE(logic.scanForDevice());
            EXPECT_EQ(logic.backUp(path, false, {}).outcome, VQ4UpdaterUpgradeLogic::eBackedUp)
                << logic.readBackProblem();
            // It runs its firmware again; an existing file is never replaced
            // unless asked, before anything is sent.
            ASSERT_TRUE(scanUntilBack(logic));
            const auto detaches = sim.controller().detachRequests();
            EXPECT_EQ(logic.backUp(path, false, {}).outcome,
                      VQ4UpdaterUpgradeLogic::eBackupFileExists);
            EXPECT_EQ(logic.readBackProblem(), path + " exists");
            EXPECT_EQ(sim.controller().detachRequests(), detaches);

            ASSERT_TRUE(logic.enterDfuMode());
            ASSERT_TRUE(result.start(logic));
            ASSERT_EQ(awaitResult(), 1);
        }
        ASSERT_NE(sim.controller().flashImage(), before);

        const FirmwareFile file(path);
        ASSERT_TRUE(file.accepted()) << file.reason();
        EXPECT_EQ(file.image().releaseNumber(), 0x0026);
        VQ4UpdaterUpgradeLogic logic(file.image());
        ASSERT_TRUE(scanUntilBack(logic));
        ASSERT_TRUE(logic.enterDfuMode());
        ASSERT_TRUE(result.start(logic));
        EXPECT_EQ(awaitResult(), 1);
        EXPECT_EQ(sim.controller().flashImage(), before);
    }
}

// Without bitCanUpload a backup on request sends nothing.
TEST_F(VQ4UpdaterUpgradeLogicTest, ABackupOfAControllerThatCannotUploadSendsNothing) {
    VirtualControllerSetup sim(controller());
    VQ4UpdaterUpgradeLogic logic;
    ASSERT_TRUE(logic.scanForDevice());
    EXPECT_EQ(logic.backUp("/tmp/never-written.dfu", false, {}).outcome,
              VQ4UpdaterUpgradeLogic::eBackupCannotUpload);
    EXPECT_EQ(sim.controller().detachRequests(), 0u);
}
