// The desktop updater on a HiDPI X server: the test runs under xvfb-run with
// -dpi 192 and sets Xft.dpi 192 as a desktop does (xrdb; the server runs
// with -noreset, so the setting outlives the test's connection), so the window is
// drawn at scale 2 unless --scale or GDK_SCALE says otherwise. The scale-2
// window is checked against the scale-1 one drawn on the same server: flat
// areas are the same colours at twice the size, texts twice as large, and
// clicks at the reported (scaled) rectangles reach their buttons.
#include "support/UpdaterProcess.h"
#include "support/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include <unistd.h>

namespace UpdaterTesting {
namespace {

using Lumo::UIA::Picture;

constexpr const char* kResources = "Xft.dpi:\t192\n";

class WindowScaleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { WindowTestSupport::XServer().setResources(kResources); }
    void SetUp() override { unsetenv("GDK_SCALE"); }
    void TearDown() override { unsetenv("GDK_SCALE"); }

    // The window's --screenshot of the update screen, and the state then.
    static std::unique_ptr<Picture> screenshot(std::vector<std::string> arguments,
                                               State* state = nullptr) {
        const std::string shot = "/tmp/vq4-updater-scale-test-" + std::to_string(getpid()) + ".png";
        arguments.insert(arguments.end(),
                         {"--simulate=0.2.6", "--screenshot", shot, "--exit-after-screenshot"});
        UpdaterProcess updater(arguments);
        EXPECT_EQ(updater.waitForExit(), 0) << updater.stderrText();
        if (state)
            *state = updater.state();
        auto picture = UpdaterProcess::loadPicture(shot);
        std::remove(shot.c_str());
        return picture;
    }
};

struct tRgb {
    int r, g, b;
};

tRgb rgb(std::uint32_t pixel) {
    return {int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)};
}

int distance(std::uint32_t a, std::uint32_t b) {
    const tRgb x = rgb(a), y = rgb(b);
    return std::max({std::abs(x.r - y.r), std::abs(x.g - y.g), std::abs(x.b - y.b)});
}

// The pixel and its eight neighbours share one colour: no edge, no text.
bool flat(const Picture& p, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (distance(p.pixel(x + dx, y + dy), p.pixel(x, y)) > 2)
                return false;
    return true;
}

// The box around the dark (text) pixels inside the rectangle, its border
// left out.
tRect darkBox(const Picture& p, const tRect& r, int border) {
    int left = r.x + r.width, top = r.y + r.height, right = -1, bottom = -1;
    for (int y = r.y + border; y < r.y + r.height - border; ++y)
        for (int x = r.x + border; x < r.x + r.width - border; ++x) {
            const tRgb c = rgb(p.pixel(x, y));
            if (c.r + c.g + c.b < 3 * 110) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    return {left, top, right - left + 1, bottom - top + 1};
}

TEST_F(WindowScaleTest, TheServersDpiDoublesTheWindowAndClicksLandOnTheButtons) {
    UpdaterProcess updater({"--simulate=0.2.6"});
    ASSERT_TRUE(updater.waitForScreen("UpdateAvailable")) << updater.stderrText();
    WindowTestSupport::XServer server;
    EXPECT_EQ(server.size(updater.window()), std::make_pair(1254, 670));
    const tRect about = UpdaterProcess::rect(updater.state(), "aboutButtonRect");
    EXPECT_EQ(about.width, 58);
    EXPECT_EQ(about.height, 42);
    ASSERT_TRUE(updater.click("aboutButtonRect"));
    ASSERT_TRUE(updater.waitFor([](const State& s) { return get(s, "aboutVisible") == "1"; }));
    ASSERT_TRUE(updater.click("aboutPanelRect"));
    ASSERT_TRUE(updater.waitFor([](const State& s) { return get(s, "aboutVisible") == "0"; }));
    ASSERT_TRUE(updater.click("quitRect"));
    EXPECT_EQ(updater.waitForExit(), 0) << updater.stderrText();
}

TEST_F(WindowScaleTest, AtScaleTwoTheWindowIsTheScaleOneWindowTwiceAsLarge) {
    State oneState, twoState;
    auto one = screenshot({"--scale", "1"}, &oneState);
    auto two = screenshot({}, &twoState);
    ASSERT_TRUE(one && two);
    ASSERT_EQ(one->width(), 627);
    ASSERT_EQ(one->height(), 335);
    ASSERT_EQ(two->width(), 1254);
    ASSERT_EQ(two->height(), 670);

    // Flat areas (backgrounds, frames' insides, the panels' colours) keep
    // their colours: each such pixel is a block of four of nearly its colour.
    int flatPixels = 0, differing = 0;
    for (int y = 1; y < one->height() - 1; ++y)
        for (int x = 1; x < one->width() - 1; ++x) {
            if (!flat(*one, x, y))
                continue;
            ++flatPixels;
            int worst = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    worst = std::max(
                        worst, distance(one->pixel(x, y), two->pixel(2 * x + dx, 2 * y + dy)));
            if (worst > 12)
                ++differing;
        }
    EXPECT_GT(flatPixels, 627 * 335 / 2);
    EXPECT_LT(differing, flatPixels / 200) << differing << " of " << flatPixels;

    // Widgets sit at twice their places; the texts in them are twice as large.
    for (const char* key : {"installedRect", "actionRect", "quitRect", "infoPanelRect"}) {
        const tRect a = UpdaterProcess::rect(oneState, key),
                    b = UpdaterProcess::rect(twoState, key);
        EXPECT_EQ(b.x, 2 * a.x) << key;
        EXPECT_EQ(b.y, 2 * a.y) << key;
        EXPECT_EQ(b.width, 2 * a.width) << key;
        EXPECT_EQ(b.height, 2 * a.height) << key;
    }
    for (const char* key : {"installedRect", "actionRect"}) {
        const tRect a = darkBox(*one, UpdaterProcess::rect(oneState, key), 3);
        const tRect b = darkBox(*two, UpdaterProcess::rect(twoState, key), 6);
        ASSERT_GT(a.width, 10) << key;
        // Glyphs are placed on whole pixels at each size: a tenth either way.
        EXPECT_NEAR(b.width, 2 * a.width, std::max(3, a.width / 5)) << key;
        EXPECT_NEAR(b.height, 2 * a.height, std::max(3, a.height / 5)) << key;
        EXPECT_NEAR(b.x, 2 * a.x, 3) << key;
        EXPECT_NEAR(b.y, 2 * a.y, 3) << key;
    }
}

// The option, then GDK_SCALE, then the DPI; Xft.dpi counts before the
// screen's size.
TEST_F(WindowScaleTest, TheOptionAndTheEnvironmentComeBeforeTheDpi) {
    const struct {
        std::vector<std::string> arguments;
        const char* gdkScale;
        const char* resources;
        int width, height;
    } cases[] = {
        {{"--scale", "1"}, nullptr, kResources, 627, 335}, {{}, "1", kResources, 627, 335},
        {{"--scale", "2"}, "1", kResources, 1254, 670},    {{}, "3", kResources, 1881, 1005},
        {{}, nullptr, "Xft.dpi:\t96\n", 627, 335},         {{}, nullptr, "", 1254, 670},
    };
    for (const auto& c : cases) {
        if (c.gdkScale)
            setenv("GDK_SCALE", c.gdkScale, 1);
        else
            unsetenv("GDK_SCALE");
        WindowTestSupport::XServer().setResources(c.resources);
        auto picture = screenshot(c.arguments);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width(), c.width) << (c.gdkScale ? c.gdkScale : "-") << c.resources;
        EXPECT_EQ(picture->height(), c.height) << (c.gdkScale ? c.gdkScale : "-") << c.resources;
    }
    WindowTestSupport::XServer().setResources(kResources);
}

} // namespace
} // namespace UpdaterTesting
