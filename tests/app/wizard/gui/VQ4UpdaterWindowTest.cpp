// The desktop updater end to end: the real program on the test's X server
// (the test runs under xvfb-run), updating the virtual controller of
// --simulate with the waits shortened by LUMO_TIME_SCALE, driven by xdotool.
// Screens are checked by the widget state the program reports
// (--state-file) and by pixels of what it drew: its --screenshot and the
// window's image on the X server (the information panel's frame, the
// colours of the buttons' states).
#include "firmware/ControllerIds.h"
#include "firmware/FirmwareImage.h"
#include "hl/FirmwareImageLayout.h"
#include "hl/driver/virtual/VirtualControllerSettings.h"
#include "support/ChildProcess.h"
#include "support/FirmwareFiles.h"
#include "support/UpdaterProcess.h"
#include "support/VersionReport.h"
#include "update/ControllerLock.h"
#include "update/FirmwareBackup.h"
#include "update/VQ4UpdaterUpgradeLogic.h"

#include "support/WindowTestSupport.h"
#include "support/XdndDrop.h"

#include <gtest/gtest.h>

// After GoogleTest, whose names Xlib's macros (None, Bool) would clash with.
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace UpdaterTesting {
namespace {

using namespace std::chrono_literals;

// --- Colours ------------------------------------------------------------------

struct tRgb {
    int r, g, b;
};

tRgb rgb(std::uint32_t pixel) {
    return {int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)};
}

// Which of red, green and blue leads clearly in the colour, or 0.
char dominant(std::uint32_t pixel) {
    const tRgb c = rgb(pixel);
    if (c.r > c.g + 40 && c.r > c.b + 40)
        return 'r';
    if (c.g > c.r + 40 && c.g > c.b + 20)
        return 'g';
    if (c.b > c.r + 40 && c.b > c.g + 10)
        return 'b';
    return 0;
}

// The accent stripe along the information panel's left edge: blue for
// information, green for success, red for an error.
char infoPanelAccent(const Lumo::UIA::Picture& picture, const State& state) {
    const tRect panel = UpdaterProcess::rect(state, "infoPanelRect");
    return dominant(picture.pixel(panel.x + 2, panel.y + panel.height / 2));
}

// The button's outline: blue on the highlighted button, grey otherwise.
bool outlinedAsHighlighted(const Lumo::UIA::Picture& picture, const tRect& button) {
    return dominant(picture.pixel(button.x + 1, button.y + 1)) == 'b';
}

std::uint32_t buttonFill(const Lumo::UIA::Picture& picture, const tRect& button) {
    return picture.pixel(button.x + 8, button.y + button.height - 6);
}

// The window as the X server shows it, once it shows what the check looks
// for (or after ten seconds, the last image).
std::unique_ptr<Lumo::UIA::Picture>
windowImage(UpdaterProcess& updater, const std::function<bool(const Lumo::UIA::Picture&)>& ready) {
    WindowTestSupport::XServer server;
    std::unique_ptr<Lumo::UIA::Picture> image;
    for (int i = 0; i < 500; ++i) {
        image = server.image(updater.window());
        if (image && image->width() > 0 && ready(*image))
            break;
        std::this_thread::sleep_for(20ms);
    }
    return image;
}

// --- The program's other windows ----------------------------------------------

std::vector<unsigned long> windowsOf(pid_t pid) {
    std::vector<unsigned long> ids;
    std::istringstream found(
        WindowTestSupport::xdotoolOutput("search --onlyvisible --pid " + std::to_string(pid)));
    unsigned long id = 0;
    while (found >> id)
        ids.push_back(id);
    return ids;
}

bool isMapped(pid_t pid, unsigned long window) {
    for (unsigned long id : windowsOf(pid))
        if (id == window)
            return true;
    return false;
}

// The program shows a question ("question") or a notice ("notice") over
// the wizard, once it does.
bool waitForQuestion(UpdaterProcess& updater, const std::string& kind = "question") {
    return updater.waitFor([&](const State& s) {
        return get(s, "questionVisible") == "1" && get(s, "questionKind") == kind;
    });
}

bool waitForNoQuestion(UpdaterProcess& updater) {
    return updater.waitFor([](const State& s) { return get(s, "questionVisible") == "0"; });
}

bool inside(const tRect& inner, const tRect& outer) {
    return inner.width > 0 && inner.height > 0 && inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

const char* const kQuitQuestion = "An update is currently in progress. Interrupting the update "
                                  "process may damage the device.\\nDo you really want to quit?";

void closeWindow(UpdaterProcess& updater) {
    WindowTestSupport::XServer server;
    server.sendDeleteWindow(updater.window());
}

std::string temporaryFile(const std::string& name) {
    return "/tmp/vq4-updater-test-" + std::to_string(getpid()) + "-" + name;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// --- Start-up screens ---------------------------------------------------------

TEST(VQ4UpdaterWindowTest, WithoutAControllerItAsksToConnectOne) {
    const std::string shot = temporaryFile("connect.png");
    UpdaterProcess withShot({"--simulate", "--fault=unplugged", "--screenshot", shot});
    ASSERT_TRUE(withShot.waitFor([](const State& s) { return get(s, "screenshots") == "1"; }))
        << withShot.stderrText();
    State s = withShot.state();
    EXPECT_EQ(s["screen"], "WaitingForDevice");
    EXPECT_EQ(s["message"], "Please connect your Veltro Q4 and click RESCAN.");
    EXPECT_EQ(s["actionText"], "RESCAN");
    EXPECT_EQ(s["actionVisible"], "1");
    EXPECT_EQ(s["actionHasFocus"], "true");
    EXPECT_EQ(s["quitHasFocus"], "false");
    EXPECT_EQ(s["installed"], "-");
    EXPECT_EQ(s["serial"], "-");
    EXPECT_EQ(s["newest"], "0.2.7");
    EXPECT_EQ(s["infoBackground"], "info");
    EXPECT_EQ(s["veilVisible"], "1");
    EXPECT_EQ(s["wheelVisible"], "0");
    auto picture = UpdaterProcess::loadPicture(shot);
    std::remove(shot.c_str());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 627);
    EXPECT_EQ(picture->height(), 335);
    EXPECT_EQ(infoPanelAccent(*picture, s), 'b');
    EXPECT_TRUE(outlinedAsHighlighted(*picture, UpdaterProcess::rect(s, "actionRect")));
    EXPECT_FALSE(outlinedAsHighlighted(*picture, UpdaterProcess::rect(s, "quitRect")));

    // RESCAN finds nothing: the screen stays as it is.
    const int operations = std::stoi(s["operations"]);
    ASSERT_TRUE(withShot.click("actionRect"));
    ASSERT_TRUE(withShot.waitFor(
        [&](const State& now) { return std::stoi(get(now, "operations")) > operations; }));
    State after = withShot.state();
    EXPECT_EQ(after["screen"], "WaitingForDevice");
    EXPECT_EQ(after["message"], s["message"]);

    ASSERT_TRUE(withShot.click("quitRect"));
    EXPECT_EQ(withShot.waitForExit(), 0) << withShot.stderrText();
}

TEST(VQ4UpdaterWindowTest, AnUpToDateControllerIsShownAtOnce) {
    UpdaterProcess updater({"--simulate=0.2.7"});
    ASSERT_TRUE(updater.waitForScreen("UpToDate")) << updater.stderrText();
    State s = updater.state();
    EXPECT_EQ(s["operations"], "1") << "the first scan, without a click";
    EXPECT_EQ(s["message"], "Currently there is no newer firmware for your Veltro Q4.");
    EXPECT_EQ(s["actionVisible"], "0");
    EXPECT_EQ(s["actionText"], "<disabled>");
    EXPECT_EQ(s["quitHasFocus"], "true");
    EXPECT_EQ(s["installed"], "0.2.7");
    EXPECT_EQ(s["installedState"], "success");
    EXPECT_EQ(s["serial"], "VQ4-0001234");
    EXPECT_EQ(s["veilVisible"], "0");
    EXPECT_EQ(s["infoBackground"], "ok");
    EXPECT_EQ(s["infoIcon"], "ok");
    auto picture =
        windowImage(updater, [&](const auto& p) { return infoPanelAccent(p, s) == 'g'; });
    ASSERT_TRUE(picture);
    EXPECT_EQ(infoPanelAccent(*picture, s), 'g');
    EXPECT_TRUE(outlinedAsHighlighted(*picture, UpdaterProcess::rect(s, "quitRect")));

    // No update runs: closing the window asks nothing.
    closeWindow(updater);
    EXPECT_EQ(updater.waitForExit(), 0) << updater.stderrText();
}

// With several controllers connected the wizard takes none and asks for one,
// saying how many its scan found; a controller in DFU mode has no known
// firmware and is offered the update.
TEST(VQ4UpdaterWindowTest, SeveralControllersOrOneInDfuMode) {
    const struct {
        const char* simulate;
        const char* count;
    } cases[] = {{"--simulate=0.2.6,0.2.5", "2"}, {"--simulate=0.2.6,0.2.5,0.2.7", "3"}};
    State s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.simulate);
        UpdaterProcess several({c.simulate});
        ASSERT_TRUE(several.waitFor([](const State& s) { return get(s, "operations") == "1"; }))
            << several.stderrText();
        s = several.state();
        EXPECT_EQ(s["screen"], "WaitingForDevice");
        EXPECT_EQ(s["message"], std::string(c.count) +
                                    " Veltro Q4 controllers are connected. Please connect only "
                                    "the Veltro Q4 you want to update and click RESCAN.");
        EXPECT_EQ(s["actionText"], "RESCAN");
        EXPECT_EQ(s["serial"], "-");
        ASSERT_TRUE(several.click("quitRect"));
        EXPECT_EQ(several.waitForExit(), 0) << several.stderrText();
    }

    UpdaterProcess inDfuMode({"--simulate=0.2.7", "--fault=start-in-dfu"});
    ASSERT_TRUE(inDfuMode.waitForScreen("UpdateAvailable")) << inDfuMode.stderrText();
    s = inDfuMode.state();
    EXPECT_EQ(s["installed"], "DFU mode");
    EXPECT_EQ(s["serial"], "VQ4-0001234");
    ASSERT_TRUE(inDfuMode.click("actionRect"));
    ASSERT_TRUE(inDfuMode.waitForScreen("Updated")) << inDfuMode.stderrText();
    EXPECT_EQ(inDfuMode.state()["installed"], "0.2.7");
    ASSERT_TRUE(inDfuMode.click("quitRect"));
    EXPECT_EQ(inDfuMode.waitForExit(), 0) << inDfuMode.stderrText();
}

// --- Updates ------------------------------------------------------------------

// Another updater has the controller: UPDATE sends nothing and says who has
// it; once the other one lets go, UPDATE updates.
TEST(VQ4UpdaterWindowTest, AControllerInUseByAnotherUpdaterIsLeftAlone) {
    UpdaterProcess updater({"--simulate=0.2.6"});
    ASSERT_TRUE(updater.waitForScreen("UpdateAvailable")) << updater.stderrText();
    // The other updater: the lock of the program's virtual controller, in
    // the lock folder the program inherited.
    auto other =
        Lumo::ControllerLock::take("virtual-" + std::to_string(updater.pid()) + "-VQ4-0001234");
    ASSERT_EQ(other.outcome, Lumo::ControllerLock::eTaken) << other.why;

    const int operations = std::stoi(updater.state()["operations"]);
    ASSERT_TRUE(updater.click("actionRect"));
    ASSERT_TRUE(updater.waitFor(
        [&](const State& s) { return std::stoi(get(s, "operations")) > operations; }));
    State s = updater.state();
    EXPECT_EQ(s["screen"], "UpdateAvailable");
    EXPECT_EQ(s["message"], "Your Veltro Q4 is in use by another program (process " +
                                std::to_string(getpid()) +
                                "), and nothing was sent to it. Please wait until it is free, "
                                "then click UPDATE.");
    EXPECT_EQ(s["infoBackground"], "error");

    other.lock.reset();
    ASSERT_TRUE(updater.click("actionRect"));
    ASSERT_TRUE(updater.waitForScreen("Updated")) << updater.stderrText();
    ASSERT_TRUE(updater.click("quitRect"));
    EXPECT_EQ(updater.waitForExit(), 0) << updater.stderrText();
}

// Where the program cannot lock the controller (its lock folder is a file
// here), UPDATE sends nothing and the screen says why.
TEST(VQ4UpdaterWindowTest, AControllerThatCannotBeLockedIsLeftAlone) {
    char pattern[] = "/tmp/vq4-not-a-folder-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string notAFolder = pattern;
    const char* lockFolder = std::getenv("VQ4_LOCK_DIR");
    const std::optional<std::string> saved =
        lockFolder ? std::optional<std::string>(lockFolder) : std::nullopt;
    setenv("VQ4_LOCK_DIR", notAFolder.c_str(), 1);
    UpdaterProcess updater({"--simulate=0.2.6"});
    if (saved)
        setenv("VQ4_LOCK_DIR", saved->c_str(), 1);
    else
        unsetenv("VQ4_LOCK_DIR");
    ASSERT_TRUE(updater.waitForScreen("UpdateAvailable")) << updater.stderrText();

    const int operations = std::stoi(updater.state()["operations"]);
    ASSERT_TRUE(updater.click("actionRect"));
    ASSERT_TRUE(updater.waitFor(
        [&](const State& s) { return std::stoi(get(s, "operations")) > operations; }));
    State s = updater.state();
    EXPECT_EQ(s["screen"], "UpdateAvailable");
    EXPECT_EQ(s["installed"], "0.2.6");
    EXPECT_EQ(s["message"], "Your Veltro Q4 could not be locked against other updaters (" +
                                notAFolder +
                                ": Not a directory), so nothing was sent to it. Please make sure "
                                "that the lock folder can be used, then click UPDATE.");
    EXPECT_EQ(s["infoBackground"], "error");
    ASSERT_TRUE(updater.click("quitRect"));
    EXPECT_EQ(updater.waitForExit(), 0) << updater.stderrText();
    std::remove(notAFolder.c_str());
}

// From the offer to the confirmed new revision, with the wheel turning
// while the download runs (slowed down so that it can be watched).
TEST(VQ4UpdaterWindowTest, AnOlderControllerIsUpdated) {
    UpdaterProcess updater({"--simulate=0.2.6", "--fault=poll-timeout=150"}, 0.1);
    ASSERT_TRUE(updater.waitForScreen("UpdateAvailable")) << updater.stderrText();
    State s = updater.state();
    EXPECT_EQ(s["installed"], "0.2.6");
    EXPECT_EQ(s["installedState"], "fail");
    EXPECT_EQ(s["actionText"], "UPDATE");
    EXPECT_EQ(s["actionHasFocus"], "true");
    EXPECT_EQ(s["veilVisible"], "0");

    // The buttons' states: highlighted, plain, and plain under the pointer.
    const tRect action = UpdaterProcess::rect(s, "actionRect");
    const tRect quit = UpdaterProcess::rect(s, "quitRect");
    auto before =
        windowImage(updater, [&](const auto& p) { return outlinedAsHighlighted(p, action); });
    ASSERT_TRUE(before);
    EXPECT_TRUE(outlinedAsHighlighted(*before, action));
    EXPECT_FALSE(outlinedAsHighlighted(*before, quit));
    ASSERT_TRUE(updater.moveTo(quit.x + quit.width / 2, quit.y + quit.height / 2));
    auto hovered = windowImage(
        updater, [&](const auto& p) { return buttonFill(p, quit) != buttonFill(*before, quit); });
    ASSERT_TRUE(hovered);
    EXPECT_NE(buttonFill(*hovered, quit), buttonFill(*before, quit)) << "the pointer-over frame";
    EXPECT_EQ(buttonFill(*hovered, action), buttonFill(*before, action));

    ASSERT_TRUE(updater.click("actionRect"));
    ASSERT_TRUE(updater.waitForScreen("Updating"));
    s = updater.state();
    EXPECT_EQ(s["message"], "Please stand by while your Veltro Q4 is being updated and do not "
                            "disconnect it from USB.");
    EXPECT_EQ(s["quitVisible"], "0");
    EXPECT_EQ(s["actionVisible"], "0");
    EXPECT_EQ(s["infoIconVisible"], "0");
    EXPECT_EQ(s["wheelVisible"], "1");
    EXPECT_EQ(s["wheelRunning"], "1");
    std::set<std::string> steps;
    ASSERT_TRUE(updater.waitFor([&](const State& now) {
        if (get(now, "screen") == "Updating" && get(now, "updateResult") == "0")
            steps.insert(get(now, "wheelStep"));
        return steps.size() >= 3 || get(now, "screen") != "Updating";
    }));
    EXPECT_GE(steps.size(), 3u) << "the wheel turns while the download runs";

    ASSERT_TRUE(updater.waitForScreen("Updated"));
    s = updater.state();
    EXPECT_EQ(s["message"], "The firmware of your Veltro Q4 was successfully updated.");
    EXPECT_EQ(s["installed"], "0.2.7");
    EXPECT_EQ(s["installedState"], "success");
    EXPECT_EQ(s["quitText"], "FINISH");
    EXPECT_EQ(s["quitVisible"], "1");
    EXPECT_EQ(s["quitHasFocus"], "true");
    EXPECT_EQ(s["wheelVisible"], "0");
    EXPECT_EQ(s["updateResult"], "1");
    ASSERT_TRUE(updater.click("quitRect"));
    EXPECT_EQ(updater.waitForExit(), 0) << updater.stderrText();
}

// The controller refuses to switch, the user power-cycles it into its
// update mode and retries.
TEST(VQ4UpdaterWindowTest, RetryAfterTheControllerFailedToSwitch) {
    UpdaterProcess updater({"--simulate=0.2.6", "--fault=refuse-detach-then-dfu"});
    ASSERT_TRUE(updater.waitForScreen("UpdateAvailable")) << updater.stderrText();
    ASSERT_TRUE(updater.click("actionRect"));
    ASSERT_TRUE(updater.waitForScreen("BootFailed"));
    State s = updater.state();
    EXPECT_TRUE(contains(s["message"], "failed to boot into firmware update mode")) << s["message"];
    EXPECT_EQ(s["actionText"], "RETRY");
    EXPECT_EQ(s["actionHasFocus"], "true");
    EXPECT_EQ(s["infoBackground"], "error");
    EXPECT_EQ(s["installedState"], "neutral");
    auto picture =
        windowImage(updater, [&](const auto& p) { return infoPanelAccent(p, s) == 'r'; });
    ASSERT_TRUE(picture);
    EXPECT_EQ(infoPanelAccent(*picture, s), 'r');

    ASSERT_TRUE(updater.click("actionRect"));
    ASSERT_TRUE(updater.waitFor([](const State& now) {
        return get(now, "screen") == "Updating" || get(now, "screen") == "Updated";
    }));
    ASSERT_TRUE(updater.waitForScreen("Updated"));
    EXPECT_EQ(updater.value("installed"), "0.2.7");
}

// The switch into DFU mode blocks for seconds (here a controller that never
// comes back in DFU mode: a pause and fifteen searches). Meanwhile the
// window keeps answering: it draws itself again when the desktop asks, the
// previous screen stays, clicks do nothing, and a close waits for the
// operation.
TEST(VQ4UpdaterWindowTest, TheWindowAnswersWhileADeviceOperationBlocks) {
    UpdaterProcess updater({"--simulate=0.2.6", "--fault=no-reappearance"}, 0.3);
    ASSERT_TRUE(updater.waitForScreen("UpdateAvailable")) << updater.stderrText();
    State offer = updater.state();
    ASSERT_TRUE(updater.click("actionRect"));
    ASSERT_TRUE(updater.waitFor([](const State& s) { return get(s, "busy") == "1"; }));

    const std::string id = std::to_string(updater.window());
    ASSERT_TRUE(WindowTestSupport::xdotool("windowunmap --sync " + id));
    ASSERT_TRUE(WindowTestSupport::xdotool("windowmap --sync " + id));
    auto redrawn = windowImage(updater, [&](const auto& p) {
        return p.pixel(4, 330) == 0xFFF2F2F2 && infoPanelAccent(p, offer) == 'b';
    });
    ASSERT_TRUE(redrawn);
    EXPECT_EQ(infoPanelAccent(*redrawn, offer), 'b') << "drawn again while the operation runs";
    ASSERT_TRUE(updater.click("quitRect"));
    closeWindow(updater);
    State during = updater.state();
    EXPECT_EQ(during["busy"], "1") << "the checks above ran while the operation blocked";
    EXPECT_EQ(during["screen"], "UpdateAvailable");
    EXPECT_EQ(during["message"], offer["message"]);

    // The operation ends, its screen comes, then the close goes through.
    EXPECT_EQ(updater.waitForExit(), 0) << updater.stderrText();
    State last = updater.state();
    EXPECT_EQ(last["screen"], "BootFailed");
    EXPECT_EQ(last["busy"], "0");
    EXPECT_EQ(last["operations"], std::to_string(std::stoi(offer["operations"]) + 1))
        << "the clicks during the operation started nothing";
}

TEST(VQ4UpdaterWindowTest, AFailedDownloadShowsErrorMinus2) {
    UpdaterProcess updater({"--simulate=0.2.6", "--fault=error-at-block=20"});
    ASSERT_TRUE(updater.waitForScreen("UpdateAvailable")) << updater.stderrText();
    ASSERT_TRUE(updater.click("actionRect"));
    ASSERT_TRUE(updater.waitForScreen("Failed"));
    State s = updater.state();
    EXPECT_TRUE(contains(s["message"], "(error -2)")) << s["message"];
    EXPECT_EQ(s["actionVisible"], "0");
    EXPECT_EQ(s["quitVisible"], "1");
    EXPECT_EQ(s["quitText"], "QUIT");
    EXPECT_EQ(s["quitHasFocus"], "true");
    EXPECT_EQ(s["infoBackground"], "error");
}

// The download succeeds but the controller never comes back: 31 checks,
// the first failed one announcing the reboot, then error 1.
TEST(VQ4UpdaterWindowTest, AControllerThatDoesNotComeBackFailsWithError1) {
    UpdaterProcess updater({"--simulate=0.2.6", "--fault=tolerant", "--fault=no-return"});
    ASSERT_TRUE(updater.waitForScreen("UpdateAvailable")) << updater.stderrText();
    ASSERT_TRUE(updater.click("actionRect"));
    bool announced = false;
    ASSERT_TRUE(updater.waitFor([&](const State& now) {
        announced = announced || get(now, "message") == "Update successful, waiting for reboot...";
        return get(now, "screen") == "Failed";
    }));
    State s = updater.state();
    EXPECT_TRUE(announced);
    EXPECT_EQ(s["rebootPolls"], "30");
    EXPECT_TRUE(contains(s["message"], "(error 1)")) << s["message"];
}

// --- The keyboard ---------------------------------------------------------------

bool highlighted(const State& s, const std::string& action, const std::string& quit) {
    return get(s, "actionHasFocus") == action && get(s, "quitHasFocus") == quit;
}

// Tab and Shift+Tab move the highlight between the visible buttons and wrap;
// Return presses the highlighted one, from the offer to the end.
TEST(VQ4UpdaterWindowTest, TheKeysWorkTheWizardThroughAnUpdate) {
    UpdaterProcess updater({"--simulate=0.2.6", "--fault=poll-timeout=150"}, 0.1);
    ASSERT_TRUE(updater.waitForScreen("UpdateAvailable")) << updater.stderrText();
    ASSERT_TRUE(highlighted(updater.state(), "true", "false"));

    const struct {
        const char* keys;
        const char* action;
        const char* quit;
    } moves[] = {{"Tab", "false", "true"},
                 {"Tab", "true", "false"},
                 {"shift+Tab", "false", "true"},
                 {"shift+Tab", "true", "false"},
                 {"shift+Tab shift+Tab", "true", "false"}};
    for (const auto& move : moves) {
        ASSERT_TRUE(updater.key(move.keys));
        EXPECT_TRUE(updater.waitFor([&](const State& s) {
            return highlighted(s, move.action, move.quit);
        })) << move.keys;
    }

    // Over the about panel Return presses nothing (the buttons lie under
    // it) and Escape closes the panel, not the program.
    const std::string operations = updater.value("operations");
    ASSERT_TRUE(updater.click("aboutButtonRect"));
    ASSERT_TRUE(updater.waitFor([](const State& s) { return get(s, "aboutVisible") == "1"; }));
    ASSERT_TRUE(updater.key("Return Escape"));
    ASSERT_TRUE(updater.waitFor([](const State& s) { return get(s, "aboutVisible") == "0"; }));
    State s = updater.state();
    EXPECT_EQ(s["screen"], "UpdateAvailable");
    EXPECT_EQ(s["busy"], "0");
    EXPECT_EQ(s["operations"], operations);
    EXPECT_TRUE(updater.running());

    ASSERT_TRUE(updater.key("Return"));
    ASSERT_TRUE(updater.waitForScreen("Updating"));
    ASSERT_TRUE(updater.waitForScreen("Updated"));
    EXPECT_EQ(updater.value("installed"), "0.2.7");
    ASSERT_TRUE(highlighted(updater.state(), "false", "true"));
    // FINISH is the only button left: Tab keeps it highlighted.
    ASSERT_TRUE(updater.key("Tab"));
    ASSERT_TRUE(updater.key("Return"));
    EXPECT_EQ(updater.waitForExit(), 0) << updater.stderrText();
}

// Escape during the download asks the quit question, as the window's close
// button does (the buttons are hidden then); No keeps the update going, and
// on the last screen Escape quits at once.
TEST(VQ4UpdaterWindowTest, EscapeIsQuitWithItsQuestionDuringAnUpdate) {
    UpdaterProcess updater({"--simulate=0.2.6", "--fault=poll-timeout=300"}, 0.1);
    ASSERT_TRUE(updater.waitForScreen("UpdateAvailable")) << updater.stderrText();
    ASSERT_TRUE(updater.key("Return"));
    ASSERT_TRUE(updater.waitForScreen("Updating"));
    ASSERT_TRUE(updater.key("Escape"));
    ASSERT_TRUE(waitForQuestion(updater)) << "the quit question";
    EXPECT_EQ(updater.value("questionText"), kQuitQuestion);
    ASSERT_TRUE(updater.key("Return"));
    ASSERT_TRUE(waitForNoQuestion(updater));
    ASSERT_TRUE(updater.waitForScreen("Updated"));
    EXPECT_EQ(updater.value("closing"), "0");
    ASSERT_TRUE(updater.running());
    ASSERT_TRUE(updater.key("Escape"));
    EXPECT_EQ(updater.waitForExit(), 0) << updater.stderrText();
}

// The pointer's cursor as the X server shows it, once it passes the check
// (or after ten seconds, the last one).
std::optional<WindowTestSupport::XServer::tCursor>
serverCursor(const std::function<bool(const WindowTestSupport::XServer::tCursor&)>& ready) {
    WindowTestSupport::XServer server;
    std::optional<WindowTestSupport::XServer::tCursor> cursor;
    for (int i = 0; i < 500; ++i) {
        cursor = server.cursor();
        if (cursor && ready(*cursor))
            break;
        std::this_thread::sleep_for(20ms);
    }
    return cursor;
}

// While the switch into DFU mode blocks, the pointer over the window shows
// the wait cursor, and keys do nothing, like clicks: the highlight stays,
// Return starts nothing more and Escape does not quit. Then the cursor is
// the normal one again.
TEST(VQ4UpdaterWindowTest, WhileADeviceOperationBlocksTheCursorWaitsAndKeysDoNothing) {
    UpdaterProcess updater({"--simulate=0.2.6", "--fault=no-reappearance"}, 0.3);
    ASSERT_TRUE(updater.waitForScreen("UpdateAvailable")) << updater.stderrText();
    State offer = updater.state();
    const tRect panel = UpdaterProcess::rect(offer, "infoPanelRect");
    ASSERT_TRUE(updater.moveTo(panel.x + panel.width / 2, panel.y + panel.height / 2));
    const auto normal = serverCursor([](const auto&) { return true; });
    ASSERT_TRUE(normal) << "the X server reads back no cursor";

    ASSERT_TRUE(updater.key("Return"));
    ASSERT_TRUE(updater.waitFor([](const State& s) { return get(s, "busy") == "1"; }));
    const auto waiting = serverCursor([&](const auto& c) { return c != *normal; });
    ASSERT_TRUE(waiting);
    EXPECT_NE(*waiting, *normal) << "another cursor while the switch runs";
    // A cursor theme names its cursors; the X server's own cursors have no name.
    if (!waiting->name.empty()) {
        EXPECT_EQ(waiting->name, "watch");
    }
    ASSERT_TRUE(updater.key("Tab Return Escape shift+Tab Return"));
    State during = updater.state();
    EXPECT_EQ(during["busy"], "1") << "the keys went in while the operation blocked";
    EXPECT_TRUE(highlighted(during, "true", "false"));

    ASSERT_TRUE(updater.waitForScreen("BootFailed"));
    State after = updater.state();
    EXPECT_EQ(after["operations"], std::to_string(std::stoi(offer["operations"]) + 1))
        << "the keys during the operation started nothing";
    EXPECT_TRUE(updater.running()) << "Escape during the operation did not quit";
    const auto restored = serverCursor([&](const auto& c) { return c == *normal; });
    ASSERT_TRUE(restored);
    EXPECT_EQ(*restored, *normal) << "the normal cursor once the operation has ended";
    ASSERT_TRUE(updater.key("Escape"));
    EXPECT_EQ(updater.waitForExit(), 0) << updater.stderrText();
}

// --- Quitting during an update ------------------------------------------------

class QuitDuringUpdateTest : public ::testing::Test {
protected:
    // A download of a few seconds, running, and the window closed: the quit
    // question over it, NO highlighted.
    void SetUp() override {
        ASSERT_TRUE(updater.waitForScreen("UpdateAvailable")) << updater.stderrText();
        ASSERT_TRUE(updater.click("actionRect"));
        ASSERT_TRUE(updater.waitForScreen("Updating"));
        closeWindow(updater);
        ASSERT_TRUE(waitForQuestion(updater)) << "the quit question";
        State s = updater.state();
        EXPECT_EQ(s["questionText"], kQuitQuestion);
        EXPECT_EQ(s["questionNoHasFocus"], "true");
        EXPECT_EQ(s["questionYesHasFocus"], "false");
        EXPECT_EQ(s["questionOkVisible"], "0");
    }

    UpdaterProcess updater{{"--simulate=0.2.6", "--fault=poll-timeout=300"}, 0.1};
};

// Every answer but Yes keeps the program and the update going: NO (the
// default button, taken with Return, or clicked) and Escape.
class QuitDeclinedTest : public QuitDuringUpdateTest,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(QuitDeclinedTest, KeepsTheUpdateGoing) {
    const std::string answer = GetParam();
    if (answer == "NoClicked") {
        ASSERT_TRUE(updater.click("questionNoRect"));
    } else {
        ASSERT_TRUE(updater.key(answer == "ReturnTakesNo" ? "Return" : "Escape"));
    }
    ASSERT_TRUE(waitForNoQuestion(updater));
    ASSERT_TRUE(updater.waitForScreen("Updated"));
    EXPECT_TRUE(updater.running());
    EXPECT_EQ(updater.value("closing"), "0");
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitDeclinedTest,
                         ::testing::Values("ReturnTakesNo", "EscapeTakesNo", "NoClicked"),
                         [](const auto& info) { return std::string(info.param); });

// YES, clicked or highlighted with Tab (Shift+Tab goes back to NO) and
// pressed with Return: the window says that the update is being finished
// and the program ends once the transfer has.
class QuitConfirmedTest : public QuitDuringUpdateTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(QuitConfirmedTest, WaitsForTheTransferAndSaysSo) {
    if (std::string(GetParam()) == "YesClicked") {
        ASSERT_TRUE(updater.click("questionYesRect"));
    } else {
        const struct {
            const char* keys;
            const char* yes;
        } moves[] = {{"Tab", "true"}, {"shift+Tab", "false"}, {"shift+Tab", "true"}};
        for (const auto& move : moves) {
            ASSERT_TRUE(updater.key(move.keys));
            EXPECT_TRUE(updater.waitFor([&](const State& s) {
                return get(s, "questionYesHasFocus") == move.yes;
            })) << move.keys;
        }
        ASSERT_TRUE(updater.key("Return"));
    }
    ASSERT_TRUE(updater.waitFor([](const State& s) { return get(s, "closing") == "1"; }));
    State s = updater.state();
    EXPECT_TRUE(contains(s["message"], "is being finished")) << s["message"];
    EXPECT_EQ(s["wheelRunning"], "1");
    EXPECT_EQ(s["quitVisible"], "0");
    EXPECT_EQ(s["questionVisible"], "0");
    EXPECT_EQ(updater.waitForExit(), 0) << updater.stderrText();
    EXPECT_EQ(updater.value("transferred"), updater.value("imageSize")) << "the transfer was cut";
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitConfirmedTest, ::testing::Values("YesClicked", "TabReturn"),
                         [](const auto& info) { return std::string(info.param); });

// The question waits for nothing: behind it the transfer ends, the rebooted
// controller is looked for and the screen moves on to Updated. Closing the
// window again asks no second question. YES then quits at once: there is no
// transfer left to finish.
TEST_F(QuitDuringUpdateTest, TheUpdateGoesOnBehindTheQuestion) {
    closeWindow(updater);
    ASSERT_TRUE(updater.waitFor([](const State& s) {
        return get(s, "questionVisible") != "1" || get(s, "screen") == "Updated";
    })) << updater.stderrText();
    State s = updater.state();
    EXPECT_EQ(s["screen"], "Updated");
    EXPECT_EQ(s["questionVisible"], "1");
    EXPECT_EQ(s["questionText"], kQuitQuestion);
    EXPECT_EQ(s["questionWaiting"], "0") << "a second question";
    EXPECT_EQ(s["transferred"], s["imageSize"]);
    EXPECT_EQ(s["installed"], "0.2.7");

    ASSERT_TRUE(updater.click("questionYesRect"));
    EXPECT_EQ(updater.waitForExit(), 0) << updater.stderrText();
    EXPECT_EQ(updater.value("closing"), "0") << "nothing was left to finish";
}

// --- Stop requests from the system -------------------------------------------

// A running download of a few seconds, with bytes already acknowledged.
bool startDownload(UpdaterProcess& updater) {
    return updater.waitForScreen("UpdateAvailable") && updater.click("actionRect") &&
           updater.waitFor([](const State& s) {
               return get(s, "screen") == "Updating" && get(s, "transferred") != "0";
           });
}

struct tStopCase {
    const char* name;
    int signal;
    bool duringUpdate;
    bool questionShown = false; // the quit question is shown when the signal comes
};

void PrintTo(const tStopCase& c, std::ostream* out) {
    *out << c.name;
}

// SIGTERM (a session or service manager, kill) and SIGHUP (the terminal
// closed) need no answer: without an update the program ends at once, as
// on QUIT; during one it says that the update is being finished, lets the
// transfer end and then ends with its usual exit code. A question would
// block the program here: nobody answers it, and one that is shown already
// goes.
class StopRequestTest : public ::testing::TestWithParam<tStopCase> {};

TEST_P(StopRequestTest, EndsWithoutAQuestionAndNeverCutsTheTransfer) {
    const tStopCase& c = GetParam();
    UpdaterProcess updater({"--simulate=0.2.6", "--fault=poll-timeout=150"}, 0.1);
    const bool ready =
        c.duringUpdate ? startDownload(updater) : updater.waitForScreen("UpdateAvailable");
    ASSERT_TRUE(ready) << updater.stderrText();
    if (c.questionShown) {
        closeWindow(updater);
        ASSERT_TRUE(waitForQuestion(updater));
    }
    ASSERT_EQ(kill(updater.pid(), c.signal), 0);
    if (c.duringUpdate) {
        ASSERT_TRUE(updater.waitFor([](const State& s) { return get(s, "closing") == "1"; }));
    }
    EXPECT_EQ(updater.waitForExit(), 0) << updater.stderrText();
    State last = updater.state();
    EXPECT_EQ(last["questionVisible"], "0");
    if (c.duringUpdate) {
        EXPECT_TRUE(contains(last["message"], "is being finished")) << last["message"];
        EXPECT_EQ(last["transferred"], last["imageSize"]) << "the transfer was cut";
    } else {
        EXPECT_EQ(last["screen"], "UpdateAvailable");
        EXPECT_EQ(last["transferred"], "0");
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, StopRequestTest,
                         ::testing::Values(tStopCase{"TermDuringTheDownload", SIGTERM, true},
                                           tStopCase{"HangUpDuringTheDownload", SIGHUP, true},
                                           tStopCase{"TermWithTheQuitQuestionShown", SIGTERM, true,
                                                     true},
                                           tStopCase{"TermWithoutAnUpdate", SIGTERM, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An X server of the test's own (Xvfb on the first free display), the
// display of the programs the test starts while it exists.
class OwnXServer {
public:
    OwnXServer() {
        if (const char* before = std::getenv("DISPLAY"))
            m_displayBefore = before;
        int ready[2];
        if (pipe(ready) != 0)
            return;
        const std::string fd = std::to_string(ready[1]);
        std::vector<std::string> argv{"Xvfb", "-displayfd",   fd,          "-screen",
                                      "0",    "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, args.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        // The server writes its display number and a line feed once it
        // accepts clients; it ends when it cannot write all of it.
        std::string number;
        char c = 0;
        while (m_pid > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (c == '\n' && !number.empty()) {
            m_display = ":" + number;
            setenv("DISPLAY", m_display.c_str(), 1);
        }
    }
    ~OwnXServer() {
        kill();
        if (m_displayBefore)
            setenv("DISPLAY", m_displayBefore->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    bool started() const { return !m_display.empty(); }
    const std::string& display() const { return m_display; }
    void kill() {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    std::string m_display;
    std::optional<std::string> m_displayBefore;
};

// The X server goes away in the middle of a transfer (XWayland crashed, an
// ssh -X session dropped), with or without the quit question shown: the
// program says so, lets the transfer finish and ends with exit code 1,
// without the exit of the window system's library, which ran the static
// destructors under the worker (the sanitizers would report that).
class LostDisplayTest : public ::testing::TestWithParam<bool> {};

TEST_P(LostDisplayTest, LetsTheTransferFinishThenEnds) {
    OwnXServer server;
    ASSERT_TRUE(server.started());
    UpdaterProcess updater({"--simulate=0.2.6", "--fault=poll-timeout=150"}, 0.1);
    ASSERT_TRUE(startDownload(updater)) << updater.stderrText();
    if (GetParam()) {
        closeWindow(updater);
        ASSERT_TRUE(waitForQuestion(updater));
    }
    const std::string size = updater.value("imageSize");
    server.kill();
    EXPECT_EQ(updater.waitForExit(), 1);
    const std::string err = updater.stderrText();
    EXPECT_TRUE(contains(err, "vq4-updater: lost the connection to the display \"" +
                                  server.display() + "\"; the program ends."))
        << err;
    EXPECT_TRUE(contains(err, "transfer is finished first")) << err;
    EXPECT_TRUE(
        contains(err, "the firmware transfer has ended (" + size + " of " + size + " bytes"))
        << err;
    EXPECT_FALSE(contains(err, "Sanitizer")) << err;
    EXPECT_FALSE(contains(err, "runtime error")) << err;
}

INSTANTIATE_TEST_SUITE_P(Question, LostDisplayTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "QuestionShown" : "NoQuestion";
                         });

// --- The window and the instance ----------------------------------------------

TEST(VQ4UpdaterWindowTest, TheAboutPanelOpensAndAClickClosesIt) {
    UpdaterProcess updater({"--simulate=0.2.6"});
    ASSERT_TRUE(updater.waitForScreen("UpdateAvailable")) << updater.stderrText();
    auto plain = windowImage(updater, [](const auto& p) { return p.pixel(4, 330) == 0xFFF2F2F2; });
    ASSERT_TRUE(plain);
    ASSERT_TRUE(updater.click("aboutButtonRect"));
    ASSERT_TRUE(updater.waitFor([](const State& s) { return get(s, "aboutVisible") == "1"; }));
    State s = updater.state();
    EXPECT_EQ(s["aboutTitle"], "VELTRO Q4 UPDATER");
    EXPECT_TRUE(contains(s["aboutVersion"], "VQ4 Updater ")) << s["aboutVersion"];
    const tRect panel = UpdaterProcess::rect(s, "aboutPanelRect");
    EXPECT_GT(panel.width, 400);
    // Centred: the margins left and right of the panel differ by a few pixels.
    EXPECT_LE(std::abs(panel.x - (627 - panel.x - panel.width)), 4);

    // The credits are what --version says the program is built on, in its
    // order, on four lines; nothing is cut, the version line included, which
    // names the firmware the program carries.
    const VersionReport version = VersionReport::of(VQ4_UPDATER);
    std::vector<std::string> credited;
    for (const std::string key :
         {"aboutVersion", "aboutLine1", "aboutLine2", "aboutLine3", "aboutLine4"}) {
        SCOPED_TRACE(key);
        ASSERT_FALSE(s[key + "Spare"].empty()) << "no font to measure with";
        EXPECT_GE(std::stoi(s[key + "Spare"]), 0) << "cut: " << s[key];
        if (key == "aboutVersion")
            continue;
        EXPECT_FALSE(s[key].empty());
        const std::string separator = " \xc2\xb7 ";
        for (std::size_t at = 0; at <= s[key].size();) {
            std::size_t end = s[key].find(separator, at);
            if (end == std::string::npos)
                end = s[key].size();
            credited.push_back(s[key].substr(at, end - at));
            at = end + separator.size();
        }
    }
    EXPECT_EQ(s["aboutLine5"], "");
    EXPECT_FALSE(version.builtOn.empty());
    EXPECT_EQ(credited, version.builtOn);
    EXPECT_TRUE(
        contains(s["aboutVersion"],
                 " \xc2\xb7 firmware " + Lumo::VQ4UpdaterUpgradeLogic::revisionText(
                                             Lumo::FirmwareImage::builtIn().releaseNumber())))
        << s["aboutVersion"];
    auto dimmed = windowImage(
        updater, [&](const auto& p) { return p.pixel(4, 330) != plain->pixel(4, 330); });
    ASSERT_TRUE(dimmed);
    EXPECT_LT(rgb(dimmed->pixel(4, 330)).g, rgb(plain->pixel(4, 330)).g - 60)
        << "the wizard is dimmed behind the panel";

    // A click on the panel itself reaches the layer and closes it.
    ASSERT_TRUE(updater.click("aboutPanelRect"));
    ASSERT_TRUE(updater.waitFor([](const State& s) { return get(s, "aboutVisible") == "0"; }));
    EXPECT_EQ(updater.value("screen"), "UpdateAvailable");
}

// The about panel over a running download: behind it the wheel turns, the
// bytes go on, the quit question comes and is declined, and the update ends
// as it would have without the panel.
TEST(VQ4UpdaterWindowTest, TheAboutPanelDuringADownloadLeavesTheUpdateAlone) {
    UpdaterProcess updater({"--simulate=0.2.6", "--fault=poll-timeout=300"}, 0.1);
    ASSERT_TRUE(startDownload(updater)) << updater.stderrText();
    ASSERT_TRUE(updater.click("aboutButtonRect"));
    ASSERT_TRUE(updater.waitFor([](const State& s) { return get(s, "aboutVisible") == "1"; }));
    const long openedAt = std::stol(updater.value("transferred"));

    std::set<std::string> steps;
    long transferred = openedAt;
    ASSERT_TRUE(updater.waitFor([&](const State& now) {
        if (get(now, "screen") != "Updating" || get(now, "aboutVisible") != "1")
            return true;
        steps.insert(get(now, "wheelStep"));
        transferred = std::stol(get(now, "transferred"));
        return steps.size() >= 3 && transferred > openedAt;
    }));
    State s = updater.state();
    ASSERT_EQ(s["screen"], "Updating") << "the download took less than three frames";
    EXPECT_EQ(s["aboutVisible"], "1");
    EXPECT_EQ(s["wheelRunning"], "1");
    EXPECT_GE(steps.size(), 3u) << "the wheel turns behind the panel";
    EXPECT_GT(transferred, openedAt) << "the download goes on behind the panel";

    closeWindow(updater);
    ASSERT_TRUE(waitForQuestion(updater)) << "the quit question, with the panel open";
    ASSERT_TRUE(updater.key("Return"));
    ASSERT_TRUE(waitForNoQuestion(updater));
    ASSERT_TRUE(updater.click("aboutPanelRect"));
    ASSERT_TRUE(updater.waitFor([](const State& s) { return get(s, "aboutVisible") == "0"; }));
    EXPECT_EQ(updater.value("closing"), "0");

    ASSERT_TRUE(updater.waitForScreen("Updated")) << updater.stderrText();
    s = updater.state();
    EXPECT_EQ(s["updateResult"], "1");
    EXPECT_EQ(s["installed"], "0.2.7");
    EXPECT_EQ(s["wheelVisible"], "0");
    EXPECT_TRUE(updater.running());
}

TEST(VQ4UpdaterWindowTest, ASecondStartRaisesTheFirstWindowAndEnds) {
    const std::string key = "vq4-updater-test-instance-" + std::to_string(getpid());
    UpdaterProcess first({"--simulate=0.2.6"}, 0.01, key);
    ASSERT_TRUE(first.waitForScreen("UpdateAvailable")) << first.stderrText();
    const unsigned long window = first.window();
    ASSERT_TRUE(WindowTestSupport::xdotool("windowunmap --sync " + std::to_string(window)));
    ASSERT_FALSE(isMapped(first.pid(), window));

    UpdaterProcess second({"--simulate=0.2.7", "https://example.org/"}, 0.01, key);
    EXPECT_EQ(second.waitForExit(), 0) << second.stderrText();
    EXPECT_TRUE(second.state().empty()) << "the second one built no wizard";
    EXPECT_TRUE(contains(second.stderrText(),
                         "vq4-updater: the updater that is already running was brought to the "
                         "front; https://example.org/ was not handed to it: there is no such "
                         "file\n"))
        << second.stderrText();
    ASSERT_TRUE(first.waitFor([](const State& s) { return get(s, "raised") == "1"; }));
    for (int i = 0; i < 200 && !isMapped(first.pid(), window); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(isMapped(first.pid(), window));
    EXPECT_EQ(first.value("screen"), "UpdateAvailable");
}

// A start that takes a picture runs on its own, whichever comes first: it
// writes the picture of its own window and ends without touching the window
// already open, and a later start does not hand over to it.
TEST(VQ4UpdaterWindowTest, AStartThatTakesAPictureRunsOnItsOwn) {
    const std::string key = "vq4-updater-test-picture-" + std::to_string(getpid());
    UpdaterProcess first({"--simulate=0.2.6"}, 0.01, key);
    ASSERT_TRUE(first.waitForScreen("UpdateAvailable")) << first.stderrText();
    const std::string shot = first.temporaryPath("second.png");
    UpdaterProcess second({"--simulate=0.2.7", "--screenshot", shot, "--exit-after-screenshot"},
                          0.01, key);
    EXPECT_EQ(second.waitForExit(), 0) << second.stderrText();
    EXPECT_EQ(second.value("screen"), "UpToDate") << "its own wizard";
    EXPECT_FALSE(contains(second.stderrText(), "vq4-updater: ")) << second.stderrText();
    auto picture = UpdaterProcess::loadPicture(shot);
    ASSERT_TRUE(picture) << "no picture";
    EXPECT_EQ(picture->width(), 627);
    EXPECT_EQ(picture->height(), 335);
    State s = first.state();
    EXPECT_EQ(s["raised"], "0");
    EXPECT_EQ(s["screen"], "UpdateAvailable");
    EXPECT_TRUE(first.running());

    const std::string otherKey = key + "-b";
    UpdaterProcess watching({"--simulate=0.2.6", "--screenshot", first.temporaryPath("w.png")},
                            0.01, otherKey);
    ASSERT_TRUE(watching.waitFor([](const State& s) { return get(s, "screenshots") == "1"; }))
        << watching.stderrText();
    UpdaterProcess later({"--simulate=0.2.7"}, 0.01, otherKey);
    ASSERT_TRUE(later.waitForScreen("UpToDate")) << "a window of its own\n" << later.stderrText();
    EXPECT_EQ(watching.value("raised"), "0");
}

// --- Firmware files -----------------------------------------------------------

// Firmware files of the controller's layout, made in a folder of the test's
// own; the virtual controller comes back from an update running the release
// of the image it was given.
class FirmwareFileWindowTest : public ::testing::Test {
protected:
    using Files = FirmwareTestSupport::FirmwareFiles;

    static std::vector<std::uint8_t> image(std::uint16_t release) {
        return Files::image(Lumo::FirmwareImage::kStandardSize, release, true);
    }
    // A .dfu file for the controller: the release in its image and suffix.
    std::string dfuFile(const std::string& name, std::uint16_t release) {
        Files::tSuffix suffix;
        suffix.device = release;
        suffix.vendor = Lumo::VQ4::kControllerVendorId;
        suffix.product = Lumo::VQ4::kControllerProductId;
        return files.write(name, Files::withSuffix(image(release), suffix));
    }
    std::string rawFile(const std::string& name, std::uint16_t release) {
        return files.write(name, image(release));
    }

    // What the wizard says of a file's origin: the tests' build has no
    // maker keys.
    static constexpr const char* kNoKeys =
        "The file's origin cannot be checked: this build has no maker keys.";

    // The wizard offers the file's release, naming the file and saying
    // where it comes from.
    static void expectOffer(UpdaterProcess& updater, const std::string& name,
                            const std::string& release) {
        ASSERT_TRUE(updater.waitFor([&](const State& s) {
            return get(s, "firmwareFile") == name && get(s, "screen") == "UpdateAvailable" &&
                   get(s, "busy") == "0";
        })) << updater.stderrText();
        State s = updater.state();
        EXPECT_EQ(s["newest"], release);
        EXPECT_EQ(s["actionText"], "UPDATE");
        EXPECT_EQ(s["message"], "A firmware update is available for your Veltro Q4. To update the "
                                "firmware with " +
                                    name +
                                    " now, click UPDATE. To update the firmware later, click "
                                    "QUIT. " +
                                    kNoKeys);
    }
    // UPDATE, and the controller comes back running the release.
    static void expectUpdatedTo(UpdaterProcess& updater, const std::string& release) {
        ASSERT_TRUE(updater.click("actionRect"));
        ASSERT_TRUE(updater.waitForScreen("Updated")) << updater.stderrText();
        State s = updater.state();
        EXPECT_EQ(s["installed"], release);
        EXPECT_EQ(s["newest"], release);
        EXPECT_EQ(s["installedState"], "success");
    }

    Files files;
};

// A file named on the command line is read before the first scan: one newer
// than the controller's firmware is offered and written; one that is not
// newer is treated as the built-in image would be, and the screen says what
// the file holds. Both say where the file comes from: a signature beside
// it is not checked without the maker's keys.
TEST_F(FirmwareFileWindowTest, AFileOnTheCommandLineIsOfferedWhenNewerAndWritten) {
    UpdaterProcess newer({"--simulate=0.2.6", dfuFile("vq4-0.3.0.dfu", 0x0030)});
    expectOffer(newer, "vq4-0.3.0.dfu", "0.3.0");
    EXPECT_EQ(newer.value("operations"), "1") << "one scan, with the file";
    expectUpdatedTo(newer, "0.3.0");

    files.write("vq4-0.2.5.bin.minisig", std::vector<std::uint8_t>{'x'});
    UpdaterProcess older({"--simulate=0.2.6", "--firmware", rawFile("vq4-0.2.5.bin", 0x0025)});
    ASSERT_TRUE(older.waitForScreen("UpToDate")) << older.stderrText();
    State s = older.state();
    EXPECT_EQ(s["newest"], "0.2.5");
    EXPECT_EQ(s["installed"], "0.2.6");
    EXPECT_EQ(s["actionVisible"], "0");
    EXPECT_EQ(s["message"], "Currently there is no newer firmware for your Veltro Q4: the "
                            "firmware file vq4-0.2.5.bin holds release 0.2.5. The file's "
                            "origin cannot be checked: this build has no maker keys (its "
                            "signature is not checked).");
}

// A second start with a file (a relative path, made absolute by the second
// start, whose working folder the first one does not share) hands it to the
// running window, which offers and writes it; the second start ends.
TEST_F(FirmwareFileWindowTest, AFileGivenToASecondStartIsTakenByTheFirstWindow) {
    const std::string key = "vq4-updater-test-firmware-" + std::to_string(getpid());
    UpdaterProcess first({"--simulate=0.2.6"}, 0.01, key);
    ASSERT_TRUE(first.waitForScreen("UpdateAvailable")) << first.stderrText();
    EXPECT_EQ(first.value("newest"), "0.2.7");
    dfuFile("vq4-0.3.0.dfu", 0x0030);

    UpdaterProcess second({"--simulate=0.2.7", "vq4-0.3.0.dfu"}, 0.01, key, {files.folder(), ""});
    EXPECT_EQ(second.waitForExit(), 0) << second.stderrText();
    EXPECT_TRUE(second.state().empty()) << "the second one built no wizard";
    EXPECT_TRUE(contains(second.stderrText(), "vq4-updater: handed the firmware file " +
                                                  files.folder() +
                                                  "/vq4-0.3.0.dfu to the updater that is already "
                                                  "running\n"))
        << second.stderrText();
    expectOffer(first, "vq4-0.3.0.dfu", "0.3.0");
    expectUpdatedTo(first, "0.3.0");
}

// A file dropped from a file manager (one local file URI, percent-encoded)
// is offered and written. A file dropped while the update runs is not taken:
// the screen says so under its message, and the update writes the first one.
TEST_F(FirmwareFileWindowTest, AFileDroppedOntoTheWindowIsTakenUnlessAnUpdateRuns) {
    UpdaterProcess updater({"--simulate=0.2.6", "--fault=poll-timeout=300"}, 0.1);
    ASSERT_TRUE(updater.waitForScreen("UpdateAvailable")) << updater.stderrText();
    const std::string path = rawFile("vq4 0.3.0.bin", 0x0030);
    const std::string uri = "file://" + path.substr(0, path.rfind('/')) + "/vq4%200.3.0.bin";
    auto dropped =
        WindowTestSupport::dropOnWindow(updater.window(), 300, 150, "text/uri-list", uri + "\r\n");
    EXPECT_TRUE(dropped.accepted);
    EXPECT_TRUE(dropped.dataAsked);
    EXPECT_TRUE(dropped.performed);
    EXPECT_EQ(dropped.action, "XdndActionCopy") << "the file manager keeps its file";
    expectOffer(updater, "vq4 0.3.0.bin", "0.3.0");

    ASSERT_TRUE(updater.click("actionRect"));
    ASSERT_TRUE(updater.waitFor(
        [](const State& s) { return get(s, "screen") == "Updating" && get(s, "busy") == "0"; }));
    const std::string later = dfuFile("vq4-0.4.0.dfu", 0x0040);
    dropped = WindowTestSupport::dropOnWindow(updater.window(), 300, 150, "text/uri-list",
                                              "file://" + later + "\r\n");
    EXPECT_TRUE(dropped.finished);
    ASSERT_TRUE(updater.waitFor(
        [](const State& s) { return contains(get(s, "message"), "was not taken"); }));
    State during = updater.state();
    EXPECT_EQ(during["message"], "Please stand by while your Veltro Q4 is being updated and do not "
                                 "disconnect it from USB.\\nThe firmware file vq4-0.4.0.dfu was "
                                 "not taken: an update runs.");
    EXPECT_EQ(during["newest"], "0.3.0");
    EXPECT_EQ(during["firmwareFile"], "vq4 0.3.0.bin");
    ASSERT_TRUE(updater.waitForScreen("Updated")) << updater.stderrText();
    EXPECT_EQ(updater.value("installed"), "0.3.0");
}

// A file dropped while a device operation runs (here the switch into DFU
// mode of a controller that never comes back in it) waits for the operation:
// nothing else uses the controller meanwhile. Then it is taken, and the
// controller is looked for again.
TEST_F(FirmwareFileWindowTest, AFileDroppedDuringADeviceOperationWaitsForItsEnd) {
    UpdaterProcess updater({"--simulate=0.2.6", "--fault=no-reappearance"}, 0.3);
    ASSERT_TRUE(updater.waitForScreen("UpdateAvailable")) << updater.stderrText();
    ASSERT_TRUE(updater.click("actionRect"));
    ASSERT_TRUE(updater.waitFor([](const State& s) { return get(s, "busy") == "1"; }));
    const std::string path = dfuFile("vq4-0.3.0.dfu", 0x0030);
    auto dropped = WindowTestSupport::dropOnWindow(updater.window(), 300, 150, "text/uri-list",
                                                   "file://" + path + "\r\n");
    EXPECT_TRUE(dropped.performed);
    EXPECT_EQ(updater.value("busy"), "1") << "the drop came during the operation";

    ASSERT_TRUE(updater.waitFor([](const State& s) {
        return get(s, "firmwareFile") == "vq4-0.3.0.dfu" && get(s, "busy") == "0";
    })) << updater.stderrText();
    State s = updater.state();
    EXPECT_EQ(s["screen"], "WaitingForDevice");
    EXPECT_EQ(s["newest"], "0.3.0");
    EXPECT_EQ(s["message"],
              "Please connect your Veltro Q4 and click RESCAN to update it with vq4-0.3.0.dfu.");
}

// A damaged file, or one without a release the wizard can read, is refused
// with the reason in a notice over the wizard (and on standard error), which
// names no option the wizard does not have; the built-in image stays. The
// wizard looks at the controller behind the notice, but its buttons wait
// until OK (Return) or Escape: a click on UPDATE under it starts nothing.
TEST_F(FirmwareFileWindowTest, ARefusedFileIsExplainedAndTheBuiltInImageStays) {
    Files::tSuffix damaged;
    damaged.crc = 0x12345678;
    const struct {
        std::string path;
        const char* reason;
        const char* answer;
    } cases[] = {
        {files.write("damaged.dfu", Files::withSuffix(image(0x0030), damaged)),
         "its DFU suffix gives the CRC 0x12345678", "Return"},
        {files.write("no-release.dfu",
                     Files::withSuffix(Files::withoutInfoBlock(image(0x0030)), {})),
         "its release cannot be known: it carries none this program can read (a DFU suffix with "
         "bcdDevice, or the image's information block).",
         "Escape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        UpdaterProcess updater({"--simulate=0.2.6", "--firmware", c.path});
        ASSERT_TRUE(waitForQuestion(updater, "notice")) << updater.stderrText();
        ASSERT_TRUE(updater.waitForScreen("UpdateAvailable")) << updater.stderrText();
        State s = updater.state();
        const std::string said = updater.stderrText();
        EXPECT_TRUE(contains(said, "The firmware file " + c.path + " was refused: " + c.reason))
            << said;
        EXPECT_FALSE(contains(said, "--release")) << said;
        EXPECT_TRUE(contains(said, "The firmware to be written stays 0.2.7, the one this updater "
                                   "carries."))
            << said;
        std::string shown = s["questionText"];
        for (std::size_t at = 0; (at = shown.find("\\n", at)) != std::string::npos;)
            shown.replace(at, 2, "\n");
        EXPECT_TRUE(contains(said, "vq4-updater: " + shown + "\n")) << shown;
        EXPECT_EQ(s["questionOkHasFocus"], "true");
        EXPECT_EQ(s["questionYesVisible"], "0");
        const std::string operations = s["operations"];
        ASSERT_TRUE(updater.click("actionRect"));
        ASSERT_TRUE(updater.key(c.answer));
        ASSERT_TRUE(waitForNoQuestion(updater));
        s = updater.state();
        EXPECT_EQ(s["newest"], "0.2.7");
        EXPECT_EQ(s["firmwareFile"], "");
        EXPECT_EQ(s["message"], "A firmware update is available for your Veltro Q4. To update the "
                                "firmware now, click UPDATE. To update the firmware later, click "
                                "QUIT.");
        ASSERT_TRUE(updater.click("quitRect"));
        EXPECT_EQ(updater.waitForExit(), 0) << updater.stderrText();
        // A click that had reached UPDATE would have started the switch,
        // which the quit waits for.
        s = updater.state();
        EXPECT_EQ(s["screen"], "UpdateAvailable");
        EXPECT_EQ(s["operations"], operations);
    }
}

// A refusal that names a long path is wrapped to the notice's width and
// stays inside the window at scale 1 and at scale 2: several lines, none
// wider than the text's place, the panel and its OK button within the
// window, drawn there over the dimmed wizard.
TEST_F(FirmwareFileWindowTest, ALongRefusalIsWrappedInsideTheWindowAtEveryScale) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(files.folder()) / std::string(70, 'f') / std::string(70, 'g');
    fs::create_directories(folder);
    const std::string path = (folder / "the-firmware-file-whose-name-goes-on-and-on.dfu").string();
    Files::tSuffix damaged;
    damaged.crc = 0x12345678;
    {
        const std::vector<std::uint8_t> bytes = Files::withSuffix(image(0x0030), damaged);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        UpdaterProcess updater({"--simulate=0.2.6", "--scale", std::to_string(scale), path});
        ASSERT_TRUE(waitForQuestion(updater, "notice")) << updater.stderrText();
        State s = updater.state();
        EXPECT_TRUE(contains(s["questionText"], path)) << s["questionText"];
        const tRect window{0, 0, 627 * scale, 335 * scale};
        const tRect panel = UpdaterProcess::rect(s, "questionPanelRect");
        const tRect text = UpdaterProcess::rect(s, "questionTextRect");
        const tRect ok = UpdaterProcess::rect(s, "questionOkRect");
        EXPECT_TRUE(inside(panel, window)) << s["questionPanelRect"];
        EXPECT_TRUE(inside(text, panel)) << s["questionTextRect"];
        EXPECT_TRUE(inside(ok, panel)) << s["questionOkRect"];
        EXPECT_GE(std::stoi(s["questionLines"]), 5);
        EXPECT_LE(std::stoi(s["questionWidestLine"]), text.width);
        EXPECT_GT(std::stoi(s["questionWidestLine"]), text.width * 3 / 4) << "the lines are filled";

        // The panel's white beside its text, the dimmed window beyond it.
        const int x = panel.x + panel.width - 8 * scale, y = panel.y + panel.height / 2;
        auto picture = windowImage(updater, [&](const auto& p) {
            return (p.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF &&
                   rgb(p.pixel(2 * scale, y)).g < 0xF2 - 60;
        });
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width(), window.width);
        EXPECT_EQ(picture->pixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_LT(rgb(picture->pixel(2 * scale, y)).g, 0xF2 - 60) << "the wizard is dimmed";
        ASSERT_TRUE(updater.key("Escape"));
        ASSERT_TRUE(waitForNoQuestion(updater));
        ASSERT_TRUE(updater.click("quitRect"));
        EXPECT_EQ(updater.waitForExit(), 0) << updater.stderrText();
    }
}

// --- The skin -------------------------------------------------------------------

// A skin that only paints the main widget's background in one colour, with
// the modes a skin needs whatever the umask.
void writeSkin(const std::filesystem::path& skin, const std::string& colour) {
    namespace fs = std::filesystem;
    fs::create_directories(skin / "stylesheets");
    fs::permissions(skin, fs::perms(0755));
    fs::permissions(skin / "stylesheets", fs::perms(0755));
    const fs::path sheet = skin / "stylesheets/FirmwareUpdaterStyles.txt";
    std::ofstream(sheet) << "*.FirmwareUpdaterMainWidget { background-color: " << colour
                         << "; width: 628px; height: 336px; }\n";
    fs::permissions(sheet, fs::perms(0644));
}

// The skin comes from --skin, else from the program's folder in the user's
// data folder, never from the working folder, however inviting a "skin"
// there is; a skin that others may change is refused, said so on standard
// error, and the built-in look is shown. Which look the window has is seen
// in the corner of its screenshot: the main widget's background there is
// light grey in the built-in look.
TEST(VQ4UpdaterWindowTest, TheSkinComesFromTheOptionOrTheDataFolderNotTheWorkingFolder) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "vq4-updater-skins.XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const fs::path top = pattern;
    writeSkin(top / "work/skin", "rgb(255, 0, 0)");
    writeSkin(top / "named", "rgb(0, 255, 0)");
    writeSkin(top / "data/vq4-updater/skin", "rgb(0, 0, 255)");
    writeSkin(top / "open", "rgb(0, 255, 0)");
    fs::permissions(top / "open", fs::perms::all);
    const std::string refusal = "vq4-updater: Lwl::ManagerContainer - the skin folder " +
                                (top / "open").string() +
                                " is refused: it may be changed by its group or by others (mode "
                                "0777); the built-in look is used\n";
    const struct {
        const char* name;
        std::vector<std::string> skin;
        std::string dataHome;
        std::uint32_t corner;
        std::string stderrText;
    } cases[] = {
        {"--skin", {"--skin", (top / "named").string()}, "", 0x00FF00, ""},
        {"the data folder", {}, (top / "data").string(), 0x0000FF, ""},
        {"--skin over the data folder",
         {"--skin", (top / "named").string()},
         (top / "data").string(),
         0x00FF00,
         ""},
        {"no skin", {}, "", 0xF2F2F2, ""},
        {"a refused --skin", {"--skin", (top / "open").string()}, "", 0xF2F2F2, refusal},
    };
    for (const auto& c : cases) {
        const std::string shot = temporaryFile("skin.png");
        std::vector<std::string> arguments = {"--simulate=0.2.7", "--screenshot", shot,
                                              "--exit-after-screenshot"};
        arguments.insert(arguments.end(), c.skin.begin(), c.skin.end());
        UpdaterProcess updater(arguments, 0.01, std::nullopt,
                               {(top / "work").string(), c.dataHome});
        EXPECT_EQ(updater.waitForExit(), 0) << c.name << "\n" << updater.stderrText();
        auto picture = UpdaterProcess::loadPicture(shot);
        std::remove(shot.c_str());
        ASSERT_TRUE(picture) << c.name << "\n" << updater.stderrText();
        EXPECT_EQ(picture->pixel(2, 2) & 0xFFFFFF, c.corner) << c.name;
        // The toolkit's messages: the refusal, or none at all.
        const std::string said = updater.stderrText();
        if (c.stderrText.empty())
            EXPECT_FALSE(contains(said, "vq4-updater: ")) << c.name << "\n" << said;
        else
            EXPECT_TRUE(contains(said, c.stderrText)) << c.name << "\n" << said;
    }
    fs::remove_all(top);
}

// --- Backup and verify ---------------------------------------------------------

// A controller that can give its firmware back: the Updating screen says
// while the firmware it runs is being saved, and the Updated screen where it
// was saved. A tolerant one whose flash reads back other bytes than were
// written (once the backup is made) fails with its own error, and the
// screen says where it differs; so does one whose firmware cannot be read
// back before the update.
TEST(VQ4UpdaterWindowTest, TheInstalledFirmwareIsSavedFirstAndTheWriteCheckedAfter) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "vq4-updater-state.XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    setenv("XDG_STATE_HOME", pattern.c_str(), 1);
    // The firmware the simulated controller runs: an image of its release.
    const std::string backup =
        pattern + "/vq4-updater/backups/" +
        Lumo::FirmwareBackup::fileName(
            "VQ4-0001234", 0x0026,
            Lumo::Lhl2::FirmwareImageLayout::makeImage(
                Lumo::Lhl2::VirtualControllerSettings().installedImageSize, 0x0026, false));
    {
        UpdaterProcess updater(
            {"--simulate=0.2.6", "--fault=can-upload", "--fault=upload-latency=3000"});
        ASSERT_TRUE(updater.waitForScreen("UpdateAvailable")) << updater.stderrText();
        ASSERT_TRUE(updater.click("actionRect"));
        std::vector<std::string> messages;
        ASSERT_TRUE(updater.waitFor([&](const State& now) {
            if (get(now, "screen") == "Updating" &&
                (messages.empty() || messages.back() != get(now, "message")))
                messages.push_back(get(now, "message"));
            return get(now, "screen") == "Updated" || get(now, "screen") == "Failed";
        }));
        const std::string saving =
            "Please stand by while the firmware your Veltro Q4 runs now is saved before the "
            "update, and do not disconnect it from USB.";
        const std::string updating = "Please stand by while your Veltro Q4 is being updated and "
                                     "do not disconnect it from USB.";
        EXPECT_NE(std::find(messages.begin(), messages.end(), saving), messages.end());
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), updating) << "the download follows the backup";
        ASSERT_TRUE(updater.waitForScreen("Updated")) << updater.stderrText();
        EXPECT_EQ(updater.value("message"),
                  "The firmware of your Veltro Q4 was successfully updated. The firmware it ran "
                  "before is saved as " +
                      backup + ".");
        EXPECT_TRUE(fs::is_regular_file(backup));
    }
    {
        UpdaterProcess updater({"--simulate=0.2.6", "--fault=can-upload", "--fault=tolerant",
                                "--fault=upload-other-bytes-from=3"});
        ASSERT_TRUE(updater.waitForScreen("UpdateAvailable")) << updater.stderrText();
        ASSERT_TRUE(updater.click("actionRect"));
        ASSERT_TRUE(updater.waitForScreen("Failed")) << updater.stderrText();
        const std::string message = updater.value("message");
        EXPECT_TRUE(contains(message, "The firmware written to your Veltro Q4 did not read back "
                                      "as it was written (error -4)"))
            << message;
        EXPECT_TRUE(contains(message, "\\nThe controller's flash differs from the firmware "
                                      "written at byte "))
            << message;
        EXPECT_EQ(updater.value("infoBackground"), "error");
    }
    {
        // The firmware could not be read back: its own failure, and neither
        // a backup nor a byte of the new firmware was written.
        fs::remove_all(pattern + "/vq4-updater");
        UpdaterProcess updater(
            {"--simulate=0.2.6", "--fault=can-upload", "--fault=upload-stall-at-block=2"});
        ASSERT_TRUE(updater.waitForScreen("UpdateAvailable")) << updater.stderrText();
        ASSERT_TRUE(updater.click("actionRect"));
        ASSERT_TRUE(updater.waitForScreen("Failed")) << updater.stderrText();
        EXPECT_EQ(updater.value("updateResult"), "-3");
        EXPECT_EQ(updater.value("message"),
                  "The firmware your Veltro Q4 runs could not be saved before the update (error "
                  "-3), so nothing was written to it. Please disconnect the Veltro Q4, reconnect "
                  "it and try the update again.\\nThe controller's firmware could not be read "
                  "back (upload failed).");
        EXPECT_EQ(updater.value("infoBackground"), "error");
        EXPECT_EQ(updater.value("transferred"), "0") << "nothing was written";
        EXPECT_FALSE(fs::exists(backup)) << "no backup, not even half of one";
    }
    unsetenv("XDG_STATE_HOME");
    fs::remove_all(pattern);
}

// --- The command line ---------------------------------------------------------

struct tRun {
    int code;
    std::string output;
};

tRun run(const std::string& arguments, const std::string& prefix = {}) {
    ClipboardTestSupport::ChildProcess::tOptions joined;
    joined.withStderr = true;
    ClipboardTestSupport::ChildProcess child(
        {"sh", "-c", prefix + std::string(VQ4_UPDATER) + " " + arguments}, joined);
    child.wait();
    const int status = child.exitStatus();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, child.output()};
}

TEST(VQ4UpdaterCommandLineTest, OptionsAndTheirErrors) {
    const struct {
        const char* arguments;
        int code;
        const char* output;
    } cases[] = {
        {"--help", 0, "--exit-after-screenshot"},
        {"--help", 0, "refuse-detach"},
        {"--help", 0, "--firmware FILE"},
        {"a.dfu b.dfu", 2, "give one firmware file"},
        {"--firmware a.dfu b.dfu", 2, "give one firmware file"},
        {"--firmware ''", 2, "--firmware needs a file"},
        {"--version", 0, "vq4-updater "},
        {"--simulate=0.2.16", 2, "--simulate takes a revision"},
        {"--fault=no-return", 2, "--fault needs --simulate"},
        {"--simulate --fault=nonsense", 2, "unknown fault: nonsense"},
        {"--exit-after-screenshot", 2, "go with --screenshot FILE"},
        {"--screenshot x.png --screenshot-screen Elsewhere", 2, "unknown screen: Elsewhere"},
        {"--bogus", 2, "Try 'vq4-updater --help'"},
        {"--help", 0, "--scale N"},
        {"--scale 4", 2, "--scale takes 1, 2 or 3, not 4"},
        {"--scale 1.5", 2, "--scale takes 1, 2 or 3, not 1.5"},
        {"--scale", 2, "Try 'vq4-updater --help'"},
    };
    for (const auto& c : cases) {
        const tRun r = run(c.arguments);
        EXPECT_EQ(r.code, c.code) << c.arguments << "\n" << r.output;
        EXPECT_TRUE(contains(r.output, c.output)) << c.arguments << "\n" << r.output;
    }
}

TEST(VQ4UpdaterCommandLineTest, WithoutADisplayItPointsToTheCommandLineUpdater) {
    const tRun r = run("--simulate", "env -u DISPLAY -u WAYLAND_DISPLAY ");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_TRUE(contains(r.output, "no display")) << r.output;
    EXPECT_TRUE(contains(r.output, "vq4-update ")) << r.output;
}

} // namespace
} // namespace UpdaterTesting
