// A DPI-aware window on an X server of 120 DPI (the test runs under
// xvfb-run -dpi 120): with integer scaling the owner renders at twice the
// size and the window shows it at 1.25 times, input comes back in
// device-independent pixels.
#include "support/WindowTestSupport.h"

#include "uia/application/Application.h"
#include "uia/application/Init_UIA.h"
#include "uia/loop/EventTypes.h"
#include "uia/window/sdl/WindowImplSDL.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>

using namespace Lumo::UIA;
using namespace WindowTestSupport;
using Params = WindowCreateParams;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kRed = 0xFFCC0000;
constexpr std::uint32_t kGreen = 0xFF00AA00;

class WindowDpiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Init_UIA()) << SDL_GetError();
        app = std::make_unique<Application>();
    }
    void TearDown() override {
        window.reset();
        app.reset();
        Exit_UIA();
    }
    void open(bool integerScaling) {
        window = std::make_unique<Recorder>();
        // Left half red, right half green, in back-buffer pixels.
        window->painter = [](DeviceContext& dc) {
            Picture& target = *dc.target();
            target.fill(kGreen);
            target.fillRect({0, 0, target.width() / 2, target.height()}, kRed);
        };
        Params p;
        p.flags = Params::kSizeGiven | Params::kClientSize;
        p.dpiScaling = true;
        p.integerScaling = integerScaling;
        p.right = 200;
        p.bottom = 100;
        ASSERT_TRUE(window->create(p)) << window->createError();
        window->setVisible(true);
        id = x11Window(*window);
        ASSERT_TRUE(app->runUntil([&] { return window->has(Events::kPaint); }, 10s));
    }

    XServer x;
    std::unique_ptr<Application> app;
    std::unique_ptr<Recorder> window;
    unsigned long id = 0;
};

TEST_F(WindowDpiTest, IntegerScalingRendersAtTwiceAndShowsAtTheDisplaysScale) {
    open(true);
    auto* impl = window->impl();
    EXPECT_FLOAT_EQ(impl->deviceScale(), 1.25f);
    EXPECT_FLOAT_EQ(impl->backBufferScale(), 2.0f);
    EXPECT_EQ(window->clientSize(), (Lumo::GP::Point{200, 100}));
    EXPECT_EQ(x.size(id), (std::pair<int, int>{250, 125}));
    auto held = window->capture();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->width(), 400);
    EXPECT_EQ(held->height(), 200);
    // The screen shows the back buffer scaled down: red left, green right.
    std::unique_ptr<Picture> shown;
    ASSERT_TRUE(app->runUntil(
        [&] {
            shown = x.image(id);
            return shown && shown->pixel(10, 10) == kRed && shown->pixel(240, 115) == kGreen;
        },
        10s));
    EXPECT_EQ(shown->pixel(124, 60), kRed);
    EXPECT_EQ(shown->pixel(126, 60), kGreen);

    // A click at device pixel (125, 50) is client point (100, 40).
    ASSERT_TRUE(xdotool("mousemove --sync --window " + std::to_string(id) + " 125 50 click 1"));
    ASSERT_TRUE(app->runUntil([&] { return window->count(Events::kMouseButton) >= 2; }, 10s));
    auto press = window->of(Events::kMouseButton)[0].button;
    EXPECT_EQ(press.x, 100);
    EXPECT_EQ(press.y, 40);
}

TEST_F(WindowDpiTest, WithoutIntegerScalingTheBackBufferHasDeviceIndependentPixels) {
    open(false);
    EXPECT_FLOAT_EQ(window->impl()->backBufferScale(), 1.0f);
    auto held = window->capture();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->width(), 200);
    EXPECT_EQ(x.size(id), (std::pair<int, int>{250, 125}));
}

} // namespace
