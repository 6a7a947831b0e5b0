// The update wizard in a pane (no window), styled by the program's own
// stylesheet and pictures, on a scripted controller: the screens and their
// transitions, the error numbers, the retry paths, the busy wheel, the
// about panel's geometry, the centred message, and the questions and
// notices with their keys, queue and place.
#include "wizard/widgets/UpdateWizardMainWidget.h"
#include "firmware/ControllerIds.h"
#include "support/StyleTestSupport.h"
#include "support/UpdateLogicStub.h"
#include "support/WizardTestSupport.h"
#include "update/FirmwareUpdaterConfig.h"

#include "lwl/Button.h"
#include "lwl/Label.h"
#include "lwl/ManagerContainer.h"
#include "lwl/MultilineLabel.h"
#include "lwl/Pane.h"
#include "uia/loop/EventTypes.h"
#include "uia/window/WindowEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Lumo {
namespace {

using Wizard = UpdateWizardMainWidget;

// The controller as the wizard sees it through the logic's face.
struct ScriptedController : Testing::UpdateLogicStub {
    bool present = true;
    std::string serial = "VQ4-0001234";
    std::uint16_t release = 0x0026;
    // The release of the image the operations write.
    std::uint16_t newestRelease = 0x0027;
    bool findsDfuMode = false;
    bool switchesToDfu = true;
    bool starts = true;
    // Found as its boot loader (DFU mode) instead of running its firmware.
    bool inDfuMode = false;
    // Scans that find nothing before the controller is back after a reboot.
    int absentScans = 0;
    // Why the image is not written, when it is not.
    tImageCheck check;
    std::string failure;       // why USB could not be searched
    std::string noLockBecause; // why the controller could not be locked
    int releases = 0;          // of the controller's lock
    IUpdateObserver* observer = nullptr;
    // What the worker came to, told at the next poll.
    std::optional<std::int32_t> outcome;
    std::vector<std::string> calls;

    bool scanForDevice() override {
        calls.push_back("scan");
        if (absentScans > 0) {
            --absentScans;
            return false;
        }
        return present;
    }
    bool enterDfuMode() override {
        calls.push_back("enter");
        return switchesToDfu;
    }
    bool findDfuDevice() override {
        calls.push_back("find");
        return findsDfuMode;
    }
    bool startUpdate(IUpdateObserver& o) override {
        calls.push_back("start");
        observer = starts ? &o : nullptr;
        outcome.reset();
        return starts;
    }
    bool pollUpdate() override {
        if (!observer || !outcome)
            return observer != nullptr;
        IUpdateObserver* o = std::exchange(observer, nullptr);
        tOutcome told;
        told.result = eResult(*outcome);
        o->onFinished(told);
        return false;
    }
    tDeviceInfo deviceInfo() override {
        tDeviceInfo info;
        info.newestRevision = revisionText(newestRelease);
        if (!present)
            return info;
        info.identity.serialNumber = serial;
        info.identity.productId =
            inDfuMode ? VQ4::kControllerDfuProductId : VQ4::kControllerProductId;
        info.identity.releaseNumber = release;
        info.installedRevision = revisionText(release);
        info.updateAvailable = release < newestRelease;
        return info;
    }
    void updateWithoutBackup() override { calls.push_back("without backup"); }
    tImageCheck imageCheck() const override { return check; }
    const std::string& scanFailure() const override { return failure; }
    std::string lockProblem() const override { return noLockBecause; }
    void releaseController() override { ++releases; }
};

class UpdateWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        Lwl::ManagerContainer::instance()->setStylesheetName("FirmwareUpdaterStyles.txt");
        pane.setSize({627, 335});
    }

    std::shared_ptr<Wizard> build(const std::string& displayName = WizardTesting::kDisplayName) {
        return WizardTesting::makeWizard(displayName);
    }
    // Hands the scripted controller over: the first scan runs.
    void operate(Wizard& w) { w.setLogic(device); }
    // The wizard in the pane, after its first scan.
    void start(const std::string& displayName = "VELTRO Q4 UPDATER") {
        wizard = build(displayName);
        pane.setRootWidget(wizard, "FirmwareUpdaterMainWidget");
        operate(*wizard);
        pane.update();
    }
    std::string screen() const { return Wizard::screenName(wizard->state()); }
    // What the worker came to, heard at the wizard's next tick.
    void workerEnds(std::int32_t outcome) {
        ASSERT_TRUE(device.observer);
        device.outcome = outcome;
    }
    // Timer calls until the screen leaves Updating (at most n).
    void tickUntilDone(int n = 100) {
        for (int i = 0; i < n && wizard->state() == Wizard::eUpdating; ++i)
            wizard->onTimer();
    }
    static std::string attribute(const Lwl::Widget& w, const char* name) {
        const std::string* value = w.attribute(name);
        return value ? *value : "";
    }

    Lwl::Testing::ToolkitScope toolkit;
    Lwl::Pane pane;
    ScriptedController device;
    std::shared_ptr<Wizard> wizard;
};

// A device's serial number is drawn with its control characters escaped.
TEST_F(UpdateWizardTest, TheSerialNumberIsShownWithItsControlCharactersEscaped) {
    device.serial = "VQ4-\x1b[2J\xc2\x9b"
                    "1";
    start();
    EXPECT_EQ(wizard->serialValue().text(), "VQ4-\\x1b[2J\\u009b1");
}

TEST_F(UpdateWizardTest, WithoutAControllerTheConnectScreenStays) {
    device.present = false;
    start();
    EXPECT_EQ(screen(), "WaitingForDevice");
    EXPECT_EQ(wizard->message(), "Please connect your Veltro Q4 and click RESCAN.");
    EXPECT_EQ(wizard->newestValue().text(), "0.2.7");
    EXPECT_EQ(wizard->installedValue().text(), "-");
    EXPECT_EQ(wizard->serialValue().text(), "-");
    EXPECT_EQ(attribute(wizard->actionButton(), "hasFocus"), "true");
    wizard->onActionClicked();
    EXPECT_EQ(screen(), "WaitingForDevice");
    EXPECT_EQ(device.calls, (std::vector<std::string>{"scan", "scan"}));
}

TEST_F(UpdateWizardTest, AnUpdateFromOfferToConfirmation) {
    start();
    ASSERT_EQ(screen(), "UpdateAvailable");
    EXPECT_EQ(attribute(wizard->installedValue(), "state"), "fail");
    EXPECT_FALSE(wizard->deviceImageVeil().isVisible());

    wizard->onActionClicked();
    ASSERT_EQ(screen(), "Updating");
    EXPECT_TRUE(wizard->wheel().running());
    EXPECT_FALSE(wizard->quitButton().isVisible());
    EXPECT_FALSE(wizard->actionButton().isVisible());
    EXPECT_EQ(wizard->actionButton().text(), "<disabled>");
    EXPECT_FALSE(wizard->infoIcon().isVisible());
    wizard->onActionClicked(); // hidden: nothing
    wizard->onQuitClicked();   // hidden during the update: nothing
    wizard->onTimer();
    wizard->onTimer();
    EXPECT_EQ(wizard->wheel().tickCount(), 2);
    EXPECT_EQ(screen(), "Updating");

    // The controller reboots: two checks find nothing, the third finds it.
    device.release = 0x0027;
    device.absentScans = 2;
    workerEnds(1);
    wizard->onTimer();
    EXPECT_EQ(wizard->message(), "Update successful, waiting for reboot...");
    tickUntilDone();
    EXPECT_EQ(screen(), "Updated");
    EXPECT_EQ(wizard->rebootPolls(), 2);
    EXPECT_EQ(wizard->quitButton().text(), "FINISH");
    EXPECT_EQ(attribute(wizard->quitButton(), "hasFocus"), "true");
    EXPECT_EQ(wizard->installedValue().text(), "0.2.7");
    EXPECT_EQ(attribute(wizard->installedValue(), "state"), "success");
    EXPECT_FALSE(wizard->wheel().isVisible());
    EXPECT_EQ(device.calls,
              (std::vector<std::string>{"scan", "enter", "start", "scan", "scan", "scan"}));
}

// Another firmware file takes the wizard back to its first scan from any
// screen but the update's, the final ones included: the offer names the
// file, a file that is not newer says what it holds, and without a
// controller the screen asks for one as at the start.
TEST_F(UpdateWizardTest, AnotherFirmwareFileIsLookedAtAsAtTheStart) {
    start();
    wizard->onActionClicked();
    ASSERT_EQ(screen(), "Updating");
    wizard->useFirmwareFile("ignored.dfu");
    EXPECT_EQ(wizard->firmwareFile(), "") << "the update writes the image it started with";
    device.release = 0x0027;
    workerEnds(1);
    tickUntilDone();
    ASSERT_EQ(screen(), "Updated");
    ASSERT_EQ(wizard->quitButton().text(), "FINISH");

    device.newestRelease = 0x0030;
    wizard->useFirmwareFile("vq4-0.3.0.dfu");
    EXPECT_EQ(screen(), "UpdateAvailable");
    EXPECT_EQ(wizard->message(), "A firmware update is available for your Veltro Q4. To update "
                                 "the firmware with vq4-0.3.0.dfu now, click UPDATE. To update "
                                 "the firmware later, click QUIT.");
    EXPECT_EQ(wizard->newestValue().text(), "0.3.0");
    EXPECT_EQ(wizard->installedValue().text(), "0.2.7");
    EXPECT_EQ(attribute(wizard->installedValue(), "state"), "fail");
    EXPECT_EQ(wizard->quitButton().text(), "QUIT");
    EXPECT_TRUE(wizard->actionButton().isVisible());

    device.newestRelease = 0x0025;
    wizard->useFirmwareFile("vq4-0.2.5.bin");
    EXPECT_EQ(screen(), "UpToDate");
    EXPECT_EQ(wizard->message(), "Currently there is no newer firmware for your Veltro Q4: the "
                                 "firmware file vq4-0.2.5.bin holds release 0.2.5.");
    EXPECT_FALSE(wizard->actionButton().isVisible());

    device.present = false;
    wizard->useFirmwareFile("vq4-0.3.0.dfu");
    EXPECT_EQ(screen(), "WaitingForDevice");
    EXPECT_EQ(wizard->message(),
              "Please connect your Veltro Q4 and click RESCAN to update it with vq4-0.3.0.dfu.");
    EXPECT_EQ(wizard->installedValue().text(), "-");
    EXPECT_TRUE(wizard->deviceImageVeil().isVisible());
    EXPECT_EQ(std::count(device.calls.begin(), device.calls.end(), "scan"), 5);
}

// A note stands under the screen's message; a second one replaces the
// first, and the next screen's message replaces both.
TEST_F(UpdateWizardTest, ANoteStandsUnderTheMessageUntilTheNextScreen) {
    start();
    wizard->onActionClicked();
    ASSERT_EQ(screen(), "Updating");
    const std::string updating = wizard->message();
    wizard->addNote("first");
    wizard->addNote("second");
    EXPECT_EQ(wizard->message(), updating + "\nsecond");
    workerEnds(-2);
    tickUntilDone();
    ASSERT_EQ(screen(), "Failed");
    EXPECT_EQ(wizard->message().find("second"), std::string::npos);
}

// The firmware the controller runs could not be saved, so nothing was
// written: the wizard says so and asks whether to update without saving it;
// yes updates as UPDATE does, but without the backup, no leaves it at that.
TEST_F(UpdateWizardTest, AFailedBackupAsksWhetherToUpdateWithoutOne) {
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        device.calls.clear();
        start();
        wizard->onActionClicked();
        ASSERT_EQ(screen(), "Updating");
        workerEnds(-3);
        tickUntilDone();
        ASSERT_EQ(screen(), "Failed");
        EXPECT_NE(wizard->message().find("could not be saved before the update (error -3)"),
                  std::string::npos)
            << wizard->message();
        ASSERT_TRUE(wizard->questions().asking());
        EXPECT_NE(wizard->questions().text().find("without saving its firmware first?"),
                  std::string::npos)
            << wizard->questions().text();
        device.calls.clear();
        wizard->questions().answer(yes ? QuestionPanel::eYes : QuestionPanel::eNo);
        EXPECT_FALSE(wizard->questions().asking());
        if (yes) {
            EXPECT_EQ(screen(), "Updating");
            EXPECT_EQ(device.calls,
                      (std::vector<std::string>{"without backup", "scan", "enter", "start"}));
        } else {
            EXPECT_EQ(screen(), "Failed");
            EXPECT_TRUE(device.calls.empty());
        }
    }
}

struct tFailure {
    const char* name;
    bool starts;
    std::int32_t outcome;
    bool comesBack;
    std::uint16_t releaseAfter;
    const char* error;
    std::int32_t rebootPolls;
    bool asBootLoader = false; // back in DFU mode, its boot loader reporting releaseAfter
};

void PrintTo(const tFailure& f, std::ostream* os) {
    *os << f.name;
}

class UpdateWizardFailureTest : public UpdateWizardTest,
                                public ::testing::WithParamInterface<tFailure> {};

TEST_P(UpdateWizardFailureTest, EndsOnTheFailureScreenWithTheResult) {
    const tFailure& f = GetParam();
    device.starts = f.starts;
    start();
    wizard->onActionClicked();
    if (f.starts) {
        device.release = f.releaseAfter;
        device.present = f.comesBack;
        device.inDfuMode = f.asBootLoader;
        workerEnds(f.outcome);
        tickUntilDone();
    }
    ASSERT_EQ(screen(), "Failed");
    EXPECT_NE(wizard->message().find(std::string("(error ") + f.error + ")"), std::string::npos)
        << wizard->message();
    EXPECT_EQ(wizard->rebootPolls(), f.rebootPolls);
    EXPECT_FALSE(wizard->actionButton().isVisible());
    EXPECT_TRUE(wizard->quitButton().isVisible());
    EXPECT_EQ(attribute(wizard->quitButton(), "hasFocus"), "true");
    EXPECT_EQ(attribute(wizard->infoPanel(), "background"), "error");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, UpdateWizardFailureTest,
    ::testing::Values(tFailure{"StartRefused", false, 0, true, 0x26, "-1", 0},
                      tFailure{"DownloadFailed", true, -2, true, 0x26, "-2", 0},
                      tFailure{"BackWithAnotherRevision", true, 1, true, 0x26, "1", 0},
                      tFailure{"NeverBack", true, 1, false, 0x27, "1", 30},
                      tFailure{"BackOnlyAsItsBootLoader", true, 1, true, 0x27, "1", 30, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The failure message names the product three times and the program twice.
TEST_F(UpdateWizardTest, TheFailureMessageFillsEveryPlaceholder) {
    device.starts = false;
    start();
    wizard->onActionClicked();
    const std::string text = wizard->message();
    auto count = [&](const std::string& part) {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("Veltro Q4"), 3);
    EXPECT_EQ(count("VQ4 Updater"), 2);
    EXPECT_EQ(text.find('%'), std::string::npos);
}

struct tRetry {
    const char* name;
    bool finds, scanFinds, switches;
    const char* screen;
    std::vector<std::string> calls; // after the UPDATE that failed
};

void PrintTo(const tRetry& r, std::ostream* os) {
    *os << r.name;
}

class UpdateWizardRetryTest : public UpdateWizardTest,
                              public ::testing::WithParamInterface<tRetry> {};

TEST_P(UpdateWizardRetryTest, RetryLooksForTheControllerInDfuModeFirst) {
    const tRetry& r = GetParam();
    device.switchesToDfu = false;
    start();
    wizard->onActionClicked();
    ASSERT_EQ(screen(), "BootFailed");
    EXPECT_EQ(wizard->actionButton().text(), "RETRY");
    EXPECT_EQ(attribute(wizard->installedValue(), "state"), "neutral");
    device.calls.clear();
    device.findsDfuMode = r.finds;
    device.present = r.scanFinds;
    device.switchesToDfu = r.switches;
    wizard->onActionClicked();
    EXPECT_EQ(screen(), r.screen);
    EXPECT_EQ(device.calls, r.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, UpdateWizardRetryTest,
    ::testing::Values(
        tRetry{"FoundInDfuMode", true, true, false, "Updating", {"find", "start"}},
        tRetry{"SwitchedAgain", false, true, true, "Updating", {"find", "scan", "enter", "start"}},
        tRetry{"StillRefused", false, true, false, "BootFailed", {"find", "scan", "enter"}},
        tRetry{"Gone", false, false, true, "BootFailed", {"find", "scan"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An image the program will not write (a test image or a file the maker
// did not sign for a real controller, or one that failed its checks) is
// never offered; the screen says why.
TEST_F(UpdateWizardTest, ARefusedImageIsNeverOffered) {
    const struct {
        const char* problem;
        const char* unsignedFile;
        const char* says;
    } cases[] = {
        {"", "", "test image"},
        {"its CRC-32 is 0x00000001, not the 0x00000002 expected: the image is damaged", "",
         "is damaged, so it is not written to your Veltro Q4. Your Veltro Q4 was not changed. "
         "Please install the VQ4 Updater again.\nThe image failed its checks: its CRC-32 is "
         "0x00000001, not the 0x00000002 expected: the image is damaged."},
        {"", "/home/u/vq4\x1b[2J.dfu",
         "The firmware file /home/u/vq4\\x1b[2J.dfu is not signed by the maker of your Veltro "
         "Q4, so it is not written to it. Your Veltro Q4 was not changed."},
    };
    for (const auto& k : cases) {
        device.calls.clear();
        wizard = build();
        device.check.problem = k.problem;
        device.check.file = k.unsignedFile;
        device.check.refusal = *k.unsignedFile ? IUpdateLogic::eUnsignedForRealController
                               : *k.problem    ? IUpdateLogic::eImageFailedChecks
                                               : IUpdateLogic::eTestImageForRealController;
        operate(*wizard);
        EXPECT_EQ(screen(), "Failed");
        EXPECT_NE(wizard->message().find(k.says), std::string::npos) << wizard->message();
        EXPECT_FALSE(wizard->actionButton().isVisible());
        EXPECT_EQ(attribute(wizard->quitButton(), "hasFocus"), "true");
        EXPECT_EQ(device.calls, (std::vector<std::string>{"scan"})) << "nothing is sent";
    }
}

TEST_F(UpdateWizardTest, AScanThatCannotReachUsbSaysWhy) {
    device.present = false;
    device.failure = "no access to /dev/bus/usb";
    wizard = build();
    operate(*wizard);
    EXPECT_EQ(wizard->message(), "Please connect your Veltro Q4 and click RESCAN.\nUSB could not "
                                 "be searched: no access to /dev/bus/usb");
    device.failure.clear();
    wizard->onActionClicked();
    EXPECT_EQ(wizard->message(), "Please connect your Veltro Q4 and click RESCAN.");
}

// A controller that could not be locked against other updaters gets
// nothing; the screen says why and stays for another try.
TEST_F(UpdateWizardTest, AControllerThatCannotBeLockedIsLeftAlone) {
    device.switchesToDfu = false;
    device.noLockBecause = "/run/lock/vq4-controller-x.lock: Permission denied";
    start();
    wizard->onActionClicked();
    EXPECT_EQ(screen(), "UpdateAvailable");
    EXPECT_EQ(wizard->message(),
              "Your Veltro Q4 could not be locked against other updaters "
              "(/run/lock/vq4-controller-x.lock: Permission denied), so nothing was sent to it. "
              "Please make sure that the lock folder can be used, then click UPDATE.");
    EXPECT_EQ(attribute(wizard->infoPanel(), "background"), "error");
    EXPECT_EQ(device.calls, (std::vector<std::string>{"scan", "enter"}));
}

// Once the verdict is shown, updated or failed, the wizard gives the
// controller's lock back, so that another updater may take the controller
// while the window stays open; not before.
TEST_F(UpdateWizardTest, TheVerdictGivesTheControllerBack) {
    const struct {
        std::int32_t outcome;
        const char* screen;
    } cases[] = {{1, "Updated"}, {-2, "Failed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        device = ScriptedController();
        start();
        wizard->onActionClicked();
        ASSERT_EQ(screen(), "Updating");
        wizard->onTimer();
        EXPECT_EQ(device.releases, 0);
        device.release = 0x0027;
        workerEnds(c.outcome);
        tickUntilDone();
        ASSERT_EQ(screen(), c.screen);
        EXPECT_EQ(device.releases, 1);
    }
}

// --- Wheel, about panel, layout ---------------------------------------------

TEST(SpinningProgressWheelTest, TurnsOneFrameEverySecondCallWhileRunning) {
    Lwl::Testing::ToolkitScope toolkit;
    SpinningProgressWheel wheel;
    wheel.onTimer();
    EXPECT_EQ(wheel.tickCount(), 0) << "stopped: nothing counts";
    wheel.start();
    EXPECT_TRUE(wheel.isVisible());
    wheel.onTimer();
    EXPECT_EQ(wheel.attribute("step"), nullptr) << "the first call changes nothing visible";
    wheel.onTimer();
    ASSERT_NE(wheel.attribute("step"), nullptr);
    EXPECT_EQ(*wheel.attribute("step"), "S1");
    for (int i = 0; i < 22; ++i)
        wheel.onTimer();
    EXPECT_EQ(*wheel.attribute("step"), "S0") << "twelve frame changes make one turn";
    wheel.stop();
    wheel.onTimer();
    EXPECT_EQ(wheel.tickCount(), 24);
    EXPECT_FALSE(wheel.isVisible());
    wheel.start();
    EXPECT_EQ(*wheel.attribute("step"), "S0") << "the attribute stays until the next change";
    EXPECT_EQ(wheel.step(), 0u);
}

TEST_F(UpdateWizardTest, TheAboutPanelCoversTheWizardWithThePanelInTheMiddle) {
    start();
    ASSERT_EQ(wizard->size(), (GP::Point{628, 336})) << "the stylesheet's size";
    EXPECT_FALSE(wizard->overlay().isVisible());
    EXPECT_EQ(wizard->aboutVersion().text(), "VQ4 Updater 3.16.0");
    EXPECT_EQ(attribute(wizard->aboutTitle(), "titleLength"), "");
    for (int opening = 0; opening < 2; ++opening) {
        wizard->showAbout();
        pane.update();
        EXPECT_EQ(wizard->overlay().absoluteRect(), (GP::Rect{0, 0, 628, 336}));
        EXPECT_EQ(wizard->overlay().margins(), (Lwl::Widget::tMargins{89, 31, 89, 31}));
        EXPECT_EQ(wizard->overlayPanel().absoluteRect(), (GP::Rect{89, 31, 89 + 452, 31 + 277}))
            << "the same place at every opening";
        wizard->hideAbout();
        pane.update();
    }
    EXPECT_EQ(screen(), "UpdateAvailable");
}

TEST_F(UpdateWizardTest, ALongDisplayNameTakesTheSmallerAboutTitle) {
    start(std::string(37, 'X'));
    EXPECT_EQ(attribute(wizard->aboutTitle(), "titleLength"), "large");
    start(std::string(36, 'X'));
    EXPECT_EQ(attribute(wizard->aboutTitle(), "titleLength"), "");
}

// One line or four: the message stands in the middle of the panel.
TEST_F(UpdateWizardTest, TheMessageIsCentredInTheInformationPanel) {
    device.present = false;
    start();
    for (bool longMessage : {false, true}) {
        if (longMessage) {
            device.present = true;
            device.starts = false;
            wizard->onActionClicked(); // the offer
            wizard->onActionClicked(); // the failure's four lines
        }
        pane.update();
        const Lwl::MultilineLabel& label = wizard->infoLabel();
        const std::int32_t h = label.height();
        ASSERT_GT(h, 0);
        EXPECT_EQ(label.position().y,
                  ((wizard->infoPanel().height() - h) >> 1) - label.margins().top)
            << label.lineCount() << " lines";
        EXPECT_EQ(label.lineCount() > 2, longMessage);
    }
}

// --- Questions and notices ----------------------------------------------------

// A key pressed in the wizard, as the window hands it on.
constexpr std::uint32_t kEscape = 1, kTab = 3, kReturn = 5, kShift = 0x10000000;

bool press(Wizard& wizard, std::uint32_t keyCode, bool held = false) {
    UIA::tKeyEvent key;
    key.keyCode = keyCode;
    key.firstPress = held ? 0 : 1;
    return wizard.onKey(UIA::Events::kKeyDown, &key);
}

std::string answerName(QuestionPanel::eAnswer answer) {
    return answer == QuestionPanel::eYes ? "yes" : answer == QuestionPanel::eNo ? "no" : "ok";
}

// Over the offer, whose UPDATE is highlighted: the keys answer the question
// and never reach the wizard's buttons under it. NO is the default; a held
// Return (its auto-repeat) presses nothing.
TEST_F(UpdateWizardTest, TheKeysAnswerTheQuestionAndNeverReachTheWizardUnderIt) {
    const struct {
        std::vector<std::pair<std::uint32_t, bool>> keys; // code, held
        const char* answer;                               // nullptr: still asking
        const char* highlighted;                          // then
    } cases[] = {
        {{{kReturn, false}}, "no", nullptr},
        {{{kEscape, false}}, "no", nullptr},
        {{{kTab, false}, {kReturn, false}}, "yes", nullptr},
        {{{kTab, false}, {kTab, false}, {kReturn, false}}, "no", nullptr},
        {{{kTab | kShift, false}, {kReturn, false}}, "yes", nullptr},
        {{{kTab, false}}, nullptr, "YES"},
        {{{kReturn, true}, {kEscape, true}}, nullptr, "NO"},
    };
    start();
    ASSERT_EQ(screen(), "UpdateAvailable");
    QuestionPanel& questions = wizard->questions();
    for (const auto& c : cases) {
        std::vector<std::string> answers;
        questions.ask("Really?",
                      [&](QuestionPanel::eAnswer a) { answers.push_back(answerName(a)); });
        pane.update();
        ASSERT_TRUE(questions.isEffectivelyShown());
        for (const auto& [code, held] : c.keys)
            EXPECT_TRUE(press(*wizard, code, held));
        if (c.answer) {
            EXPECT_EQ(answers, std::vector<std::string>{c.answer});
            EXPECT_FALSE(questions.isVisible());
        } else {
            EXPECT_TRUE(answers.empty());
            ASSERT_NE(questions.highlightedButton(), nullptr);
            EXPECT_EQ(questions.highlightedButton()->text(), c.highlighted);
            questions.withdrawQuestion();
        }
        EXPECT_EQ(screen(), "UpdateAvailable");
        EXPECT_EQ(attribute(wizard->actionButton(), "hasFocus"), "true")
            << "the wizard's highlight";
    }
    EXPECT_EQ(device.calls, std::vector<std::string>{"scan"}) << "UPDATE was never pressed";
    EXPECT_FALSE(wizard->overlay().isVisible()) << "Escape answered, it did not quit or open";
}

// Notices wait in the order told (a repeated one is not added twice); a
// question goes in front of them and, withdrawn or answered, lets the
// notice it covered come back. OK answers no question, YES no notice.
TEST_F(UpdateWizardTest, NoticesQueueAndAQuestionGoesInFrontOfThem) {
    start();
    QuestionPanel& questions = wizard->questions();
    std::vector<std::string> answers;
    const auto record = [&](const char* question) {
        return [&answers, question](QuestionPanel::eAnswer a) {
            answers.push_back(std::string(question) + " " + answerName(a));
        };
    };
    questions.tell("first");
    questions.tell("second");
    questions.tell("first");
    EXPECT_EQ(questions.text(), "first");
    EXPECT_FALSE(questions.asking());
    EXPECT_EQ(questions.waiting(), 1u);
    EXPECT_EQ(questions.okButton().isVisible(), true);
    EXPECT_EQ(questions.yesButton().isVisible(), false);

    questions.ask("quit?", record("quit?"));
    EXPECT_TRUE(questions.asking());
    EXPECT_EQ(questions.text(), "quit?");
    EXPECT_EQ(questions.waiting(), 2u);
    EXPECT_EQ(attribute(questions.panel(), "kind"), "question");
    questions.answer(QuestionPanel::eOk);
    EXPECT_EQ(questions.text(), "quit?") << "OK is no answer to a question";
    questions.withdrawQuestion();
    EXPECT_EQ(questions.text(), "first");
    EXPECT_EQ(attribute(questions.panel(), "kind"), "notice");

    questions.ask("again?", record("again?"));
    questions.answer(QuestionPanel::eYes);
    EXPECT_EQ(questions.text(), "first");
    questions.answer(QuestionPanel::eYes);
    EXPECT_EQ(questions.text(), "first") << "YES is no answer to a notice";
    questions.answer(QuestionPanel::eOk);
    EXPECT_EQ(questions.text(), "second");
    EXPECT_EQ(questions.waiting(), 0u);
    questions.answer(QuestionPanel::eOk);
    EXPECT_FALSE(questions.isVisible());
    EXPECT_EQ(questions.text(), "");
    EXPECT_EQ(answers, std::vector<std::string>{"again? yes"});
}

// The panel stands in the middle of the wizard, as high as its text, from
// one line to as many as the window leaves room for (a text longer than
// that ends with ".." on the last line that fits). The first notice comes
// before the wizard has its size, as one at start-up does.
TEST_F(UpdateWizardTest, TheQuestionPanelIsAsHighAsItsTextAndStaysInTheMiddle) {
    wizard = build();
    pane.setRootWidget(wizard, "FirmwareUpdaterMainWidget");
    operate(*wizard);
    QuestionPanel& questions = wizard->questions();
    std::string paragraph;
    for (int i = 0; i < 12; ++i)
        paragraph += "The firmware file /home/someone/Downloads/vq4-0.3.0.dfu was refused. ";
    const struct {
        std::string text;
        std::size_t minLines, maxLines;
        bool cut;
    } cases[] = {
        {"One line.", 1, 1, false},
        {paragraph.substr(0, 300), 3, 6, false},
        {paragraph + paragraph, 8, 16, true},
    };
    std::int32_t previousHeight = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        questions.tell(c.text);
        pane.update();
        const GP::Rect layer = questions.absoluteRect();
        const GP::Rect panel = questions.panel().absoluteRect();
        EXPECT_EQ(layer, (GP::Rect{0, 0, 628, 336}));
        EXPECT_EQ(panel.right - panel.left, 452);
        EXPECT_LE(std::abs((panel.left - layer.left) - (layer.right - panel.right)), 1);
        EXPECT_LE(std::abs((panel.top - layer.top) - (layer.bottom - panel.bottom)), 1);
        EXPECT_GE(panel.top, 0);
        EXPECT_LE(panel.bottom, 336);
        EXPECT_GT(panel.bottom - panel.top, previousHeight) << "it grows with the text";
        previousHeight = panel.bottom - panel.top;
        const Lwl::MultilineLabel& text = questions.textLabel();
        const auto painted = text.paintedLines(1.0f);
        ASSERT_FALSE(painted.empty());
        EXPECT_GE(painted.size(), c.minLines);
        EXPECT_LE(painted.size(), c.maxLines);
        EXPECT_EQ(painted.back().text.ends_with(".."), c.cut) << painted.back().text;
        EXPECT_EQ(painted.size() < text.lineCount(), c.cut);
        const GP::Rect buttons = questions.okButton().absoluteRect();
        EXPECT_GE(buttons.top, text.absoluteRect().bottom) << "the button stands below the text";
        EXPECT_LE(buttons.bottom, panel.bottom);
        questions.answer(QuestionPanel::eOk);
    }
}

} // namespace
} // namespace Lumo
