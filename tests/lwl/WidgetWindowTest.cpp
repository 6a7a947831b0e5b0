// A styled widget tree in a real window on an X server (the test runs under
// xvfb-run), driven by xdotool: what the back buffer shows, what is
// repainted after a change, and how buttons answer the mouse and the keys.
#include "support/WidgetTestSupport.h"

#include "support/WindowTestSupport.h"

#include "lwl/Button.h"
#include "lwl/Label.h"
#include "lwl/Window.h"
#include "uia/application/Application.h"
#include "uia/application/Init_UIA.h"
#include "uia/loop/EventTypes.h"
#include "uia/window/StandaloneWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>

namespace Lumo::Lwl::Testing {
namespace {

using namespace std::chrono_literals;
using WindowTestSupport::xdotool;
namespace Events = UIA::Events;

// The widget window, counting its ticks and keeping the region of each paint.
class TestWindow : public Window<UIA::StandaloneWindow> {
public:
    // Counts every tick and copies each paint's region, then hands the event on to
    // Window::handleEvent, so the window lays out and paints as usual while the tests see when and
    // what it painted.
    bool handleEvent(std::uint32_t type, void* data) override {
        if (type == Events::kTick)
            ++ticks;
        if (type == Events::kPaint)
            paints.push_back(static_cast<UIA::DeviceContext*>(data)->paintRegion());
        return Window::handleEvent(type, data);
    }
    int ticks = 0;
    std::vector<GP::Region> paints;
};

// Gives the opaque colour of the button strip's frame number frame. Red starts at 0x10 and grows
// by 0x20 per frame, while green and blue stay at 0x40 and 0x80. Frame 0 gives 0xFF104080, frame 4
// gives 0xFF904080 and frame 6 gives 0xFFD04080.
std::uint32_t frameColour(int frame) {
    return 0xFF000000u | std::uint32_t(0x10 + 0x20 * frame) << 16 | 0x4080;
}

// The stylesheets' root colour rgb(10, 20, 30) as an opaque pixel, since 10, 20 and 30 are 0x0A,
// 0x14 and 0x1E.
constexpr std::uint32_t kRootColour = 0xFF0A141E;

// Each test gets its own UIA initialisation and Application; openWindow makes the window only
// after a test has loaded its styles.
class WidgetWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(UIA::Init_UIA()) << SDL_GetError();
        app = std::make_unique<UIA::Application>();
    }
    void TearDown() override {
        // Teardown runs in the reverse of setup: first the window, then the application, then
        // Exit_UIA.
        window.reset();
        app.reset();
        UIA::Exit_UIA();
    }

    // The root widget is set before the window is created. The fixed 300 × 200 client area is what
    // the tests' pixel coordinates assume, such as (250, 190) and the whole rect {0, 0, 300, 200}.
    void openWindow(std::shared_ptr<Widget> root) {
        window = std::make_unique<TestWindow>();
        window->setRootWidget(std::move(root), "root");
        UIA::WindowCreateParams p;
        using Params = UIA::WindowCreateParams;
        p.flags = Params::kSizeGiven | Params::kClientSize | Params::kTitleGiven;
        p.options = Params::kFixedSize;
        p.right = 300;
        p.bottom = 200;
        p.title = "Widget window test";
        ASSERT_TRUE(window->create(p)) << window->createError();
        window->setVisible(true);
        // The X11 window id that the xdotool commands address; 0 means none was found.
        id = WindowTestSupport::x11Window(*window);
        ASSERT_NE(id, 0u);
        // A first paint shows the window has been drawn, and settle then waits out the layout and
        // paints that follow.
        ASSERT_TRUE(waitFor([&] { return !window->paints.empty(); }));
        ASSERT_TRUE(settle());
    }
    // Runs the event loop until done returns true and gives up after 10 seconds; the false result
    // turns into a failed ASSERT or EXPECT at the caller.
    bool waitFor(const std::function<bool()>& done) { return app->runUntil(done, 10s); }
    // Until the tree has nothing more to lay out or paint.
    bool settle() {
        return waitFor([&] {
            // The window counts as settled when no update is requested, at least one tick has run
            // and no damage is waiting to be painted.
            return !window->pane().isUpdateRequested() && window->ticks > 0 &&
                   window->pane().pendingDamage().isEmpty();
        });
    }
    bool waitTicks(int n) {
        // The target is counted from the ticks seen so far, so n more ticks must pass.
        const int until = window->ticks + n;
        return waitFor([&] { return window->ticks >= until; });
    }
    std::uint32_t pixel(std::int32_t x, std::int32_t y) {
        // Captures the back buffer on every call. A failed capture gives 0, which matches none of
        // the opaque colours the tests wait for.
        auto picture = window->capture();
        return picture ? picture->pixel(x, y) : 0;
    }
    bool waitForPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) {
        return waitFor([&] { return pixel(x, y) == colour; });
    }
    // Builds the xdotool text that moves the pointer to (x, y) in this window; nothing runs until
    // it is passed to xdotool.
    std::string at(int x, int y) { return WindowTestSupport::mouseMoveTo(id, x, y); }

    std::unique_ptr<UIA::Application> app;
    ToolkitScope toolkit;
    std::unique_ptr<TestWindow> window;
    unsigned long id = 0;
};

// --- Input --------------------------------------------------------------------

// A root bar with the buttons "ok" and "off" (100 × 30 each, one below the
// other) whose picture strip follows their states.
class ButtonWindowTest : public WidgetWindowTest {
protected:
    // Registers a strip of seven 100 × 30 frames, frame i coloured frameColour(i). The stylesheet
    // shows frame 2 when a button is down, 4 when the pointer is over it and 6 when it is
    // disabled; the tests see frame 0 when none of these applies.
    void SetUp() override {
        WidgetWindowTest::SetUp();
        std::vector<std::uint32_t> frames;
        for (int i = 0; i < 7; ++i)
            frames.push_back(frameColour(i));
        registerStrip("button.png", 100, 30, frames);
        loadStyles("Bar#root { background-color: rgb(10, 20, 30); }\n"
                   "Button { image: url(\"button.png\"); animations: 7; }\n"
                   "Button:down { animation-index: 2; }\n"
                   "Button:over { animation-index: 4; }\n"
                   "Button:!enabled { animation-index: 6; }\n");
        auto root = makeBar();
        for (const char* name : {"ok", "off"}) {
            auto button = std::make_shared<Button>();
            button->initialise(name);
            root->addChild(button, name);
            // Every signal appends "name event" to log. The pressed signal also notes the tick of
            // the press, and autoRepeat notes the tick of each repeat, for the repeat timing test.
            button->pressed.connect([this, name](const Button::tSignalData*, const GP::Point&) {
                log.push_back(std::string(name) + " pressed");
                pressTick = window->ticks;
            });
            button->released.connect(
                [this, name] { log.push_back(std::string(name) + " released"); });
            button->clicked.connect([this, name](const Button::tSignalData*) {
                log.push_back(std::string(name) + " clicked");
            });
            button->entered.connect(
                [this, name] { log.push_back(std::string(name) + " entered"); });
            button->exited.connect([this, name] { log.push_back(std::string(name) + " exited"); });
            button->autoRepeat.connect([this] { repeatTicks.push_back(window->ticks); });
            (std::string(name) == "ok" ? ok : off) = button;
        }
        // openWindow's ASSERTs return only from openWindow, so its fatal failure is checked here
        // to stop SetUp as well.
        ASSERT_NO_FATAL_FAILURE(openWindow(root));
        // The root stacks its children: ok runs from y 0 to 30 and off from 30 to 60.
        ASSERT_EQ(ok->absoluteRect(), (GP::Rect{0, 0, 100, 30}));
        ASSERT_EQ(off->absoluteRect(), (GP::Rect{0, 30, 100, 60}));
    }
    std::size_t count(const std::string& entry) const {
        return std::size_t(std::count(log.begin(), log.end(), entry));
    }

    std::shared_ptr<Button> ok, off;
    std::vector<std::string> log;
    int pressTick = -1;
    std::vector<int> repeatTicks;
};

TEST_F(ButtonWindowTest, HoverEntersAndLeavesAndRepaintsTheButton) {
    EXPECT_EQ(pixel(5, 5), frameColour(0));
    ASSERT_TRUE(xdotool(at(50, 15)));
    ASSERT_TRUE(waitFor([&] { return count("ok entered") == 1; }));
    EXPECT_EQ(window->pane().hoverWidget(), ok.get());
    // The point (5, 5) lies inside ok, and hovering there switches ok to the :over frame.
    EXPECT_TRUE(waitForPixel(5, 5, frameColour(4))) << "the :over frame";

    ASSERT_TRUE(xdotool(at(250, 150)));
    ASSERT_TRUE(waitFor([&] { return count("ok exited") == 1; }));
    // With the pointer at (250, 150), outside both buttons, hover falls back to the root widget
    // rather than to no widget.
    EXPECT_EQ(window->pane().hoverWidget(), window->pane().rootWidget());
    EXPECT_TRUE(waitForPixel(5, 5, frameColour(0)));
}

TEST_F(ButtonWindowTest, PressAndReleaseOnTheButtonClicksOnce) {
    // A move, press and release in one xdotool call give exactly enter, press, release and click,
    // in that order.
    ASSERT_TRUE(xdotool(at(50, 15) + " click 1"));
    ASSERT_TRUE(waitFor([&] { return count("ok clicked") == 1; }));
    EXPECT_EQ(log,
              (std::vector<std::string>{"ok entered", "ok pressed", "ok released", "ok clicked"}));
}

TEST_F(ButtonWindowTest, ReleaseOutsideTheButtonDoesNotClick) {
    // Presses on ok and holds; the :down frame shows for as long as the button is held.
    ASSERT_TRUE(xdotool(at(60, 20) + " mousedown 1"));
    ASSERT_TRUE(waitFor([&] { return count("ok pressed") == 1; }));
    EXPECT_TRUE(waitForPixel(5, 5, frameColour(2))) << "the :down frame";
    ASSERT_TRUE(xdotool(at(250, 150) + " mouseup 1"));
    ASSERT_TRUE(waitFor([&] { return count("ok released") == 1; }));
    // Two more ticks pass after the release, so a late click would show before the count is
    // checked.
    ASSERT_TRUE(waitTicks(2));
    EXPECT_EQ(count("ok clicked"), 0u);
    EXPECT_EQ(count("ok exited"), 1u);
    EXPECT_TRUE(waitForPixel(5, 5, frameColour(0)));
}

TEST_F(ButtonWindowTest, DisabledButtonIgnoresClicksAndLooksDisabled) {
    off->setEnabled(false);
    // The point (5, 35) lies inside off, which spans y 30 to 60; once disabled, off shows frame 6
    // without any input.
    EXPECT_TRUE(waitForPixel(5, 35, frameColour(6)));
    ASSERT_TRUE(xdotool(at(50, 45) + " click 1"));
    ASSERT_TRUE(waitTicks(3));
    // A disabled button gets no enter, press or click.
    EXPECT_EQ(count("off pressed") + count("off clicked") + count("off entered"), 0u);
    // The pointer is over the root behind it.
    EXPECT_EQ(window->pane().hoverWidget(), window->pane().rootWidget());

    // Once enabled again, the same button answers a click.
    off->setEnabled(true);
    ASSERT_TRUE(xdotool(at(50, 46) + " click 1"));
    EXPECT_TRUE(waitFor([&] { return count("off clicked") == 1; }));
}

// The gaps are measured in the ticks TestWindow counts: pressTick comes from the pressed signal
// and repeatTicks from autoRepeat.
TEST_F(ButtonWindowTest, HeldButtonRepeatsAtTheFifthTickThenAtEveryTick) {
    ASSERT_TRUE(xdotool(at(50, 15) + " mousedown 1"));
    ASSERT_TRUE(waitFor([&] { return repeatTicks.size() >= 3; }));
    ASSERT_TRUE(xdotool("mouseup 1"));
    ASSERT_TRUE(waitFor([&] { return count("ok released") == 1; }));
    ASSERT_GE(pressTick, 0);
    ASSERT_GE(repeatTicks.size(), 3u);
    // The first repeat comes five ticks after the press, then one repeat follows every tick.
    EXPECT_EQ(repeatTicks[0] - pressTick, 5);
    EXPECT_EQ(repeatTicks[1] - repeatTicks[0], 1);
    EXPECT_EQ(repeatTicks[2] - repeatTicks[1], 1);
    const std::size_t repeats = repeatTicks.size();
    // Three ticks pass after the release without a new repeat entry.
    ASSERT_TRUE(waitTicks(3));
    EXPECT_EQ(repeatTicks.size(), repeats) << "the release ends the repeat";
}

TEST_F(ButtonWindowTest, ReturnClicksTheFocusedButtonInKeyModeOne) {
    // ok must take focus keys and be in eKeyClicks mode before Return can click it.
    ok->setFlag(Widget::kTakesFocusKeys, true);
    ok->setKeyMode(Button::eKeyClicks);
    // The window gets the keyboard focus and its pane becomes active before the click, so the
    // click can move the widget focus to ok.
    ASSERT_TRUE(xdotool("windowfocus --sync " + std::to_string(id)));
    ASSERT_TRUE(waitFor([&] { return window->pane().isActive(); }));
    ASSERT_TRUE(xdotool(at(50, 15) + " click 1"));
    ASSERT_TRUE(waitFor([&] { return count("ok clicked") == 1; }));
    EXPECT_EQ(window->pane().focusWidget(), ok.get());
    // Return then clicks the focused button a second time.
    ASSERT_TRUE(xdotool("key Return"));
    EXPECT_TRUE(waitFor([&] { return count("ok clicked") == 2; }));
}

// --- Painting -------------------------------------------------------------------

constexpr std::uint32_t kGreen = 0xFF00C000, kRed = 0xFFC00000, kBlue = 0xFF0000C0;
// kOuter and kInner are the two colours given to borderedPngBytes for the nine-slice picture; the
// checks expect kOuter on its edges and kInner in its centre.
constexpr std::uint32_t kOuter = 0xFF202020, kInner = 0xFFE0E0E0;

TEST_F(WidgetWindowTest, BackBufferShowsTheStylesheetsColoursFramesAndMasks) {
    // strip.png holds three 20 × 10 frames, red, green and blue in that order; mask.png holds a
    // single white frame.
    registerStrip("strip.png", 20, 10, {kRed, kGreen, kBlue});
    registerResource("PICTURE", "nine.png", borderedPngBytes(12, 4, kOuter, kInner));
    registerStrip("mask.png", 20, 10, {0xFFFFFFFF});
    loadStyles("Bar#root { background-color: rgb(10, 20, 30); }\n"
               "Bar#strip { image: url(\"strip.png\"); animations: 3; animation-index: 1; }\n"
               "Bar#nine { width: 60px; height: 30px; image: url(\"nine.png\"); fixed: 4; "
               "outer-margin-top: 5px; }\n"
               "Bar#moved { image: url(\"strip.png\"); animations: 3; relative-left: 5; "
               "relative-top: 2; }\n"
               "Bar#framed { width: 40px; height: 20px; background-color: rgb(255, 255, 255); "
               "background-border-color: rgb(0, 0, 192); dye-mask: url(\"mask.png\"); "
               "dye-color: rgb(192, 0, 0); margin: 4px; }\n");
    auto root = makeBar();
    for (const char* name : {"strip", "nine", "moved", "framed"})
        addBar(*root, name);
    ASSERT_NO_FATAL_FAILURE(openWindow(root));

    // The point (250, 190) lies outside every child, so it shows the root's background.
    EXPECT_EQ(pixel(250, 190), kRootColour);
    // The picture's size decides the strip's: one 20 × 10 frame, frame 1.
    EXPECT_EQ(pixel(0, 0), kGreen);
    EXPECT_EQ(pixel(19, 9), kGreen);
    EXPECT_EQ(pixel(20, 5), kRootColour);
    // Nine-slice: corners and edges from the border, the centre tiled.
    EXPECT_EQ(pixel(0, 15), kOuter);
    EXPECT_EQ(pixel(59, 44), kOuter);
    EXPECT_EQ(pixel(30, 16), kOuter);
    EXPECT_EQ(pixel(30, 30), kInner);
    EXPECT_EQ(pixel(60, 30), kRootColour);
    // Frame 0 moved by (5, 2) within its 20 × 10 widget, cut at its edge.
    EXPECT_EQ(pixel(4, 46), kRootColour);
    EXPECT_EQ(pixel(5, 47), kRed);
    EXPECT_EQ(pixel(19, 54), kRed);
    // Border colour on the edge, the mask dyed inside the margins.
    EXPECT_EQ(pixel(0, 55), kBlue);
    EXPECT_EQ(pixel(2, 57), 0xFFFFFFFF);
    EXPECT_EQ(pixel(10, 60), 0xFFC00000);
}

TEST_F(WidgetWindowTest, HigherZIndexPaintsOnTopAndChildrenAreCutToTheirParent) {
    loadStyles("Bar#root { background-color: rgb(10, 20, 30); }\n"
               "Bar#box { width: 100px; height: 60px; margin: 10px; "
               "background-color: rgb(0, 0, 192); }\n"
               "Bar#low { x: 0; y: 0; width: 50px; height: 30px; z-index: 2; "
               "background-color: rgb(192, 0, 0); }\n"
               "Bar#high { x: 20px; y: 10px; width: 200px; height: 100px; z-index: 1; "
               "background-color: rgb(0, 192, 0); }\n");
    auto root = makeBar();
    auto box = addBar(*root, "box");
    addBar(*box, "low");
    addBar(*box, "high");
    ASSERT_NO_FATAL_FAILURE(openWindow(root));
    // The box's margin lies inside its 100 × 60, so its content runs from (10, 10) to (90, 50).
    // low, at the content's origin, covers (10, 10) to (60, 40), and high starts at (30, 20).
    EXPECT_EQ(pixel(15, 15), kRed);
    EXPECT_EQ(pixel(40, 30), kRed) << "z-index 2 over z-index 1";
    EXPECT_EQ(pixel(70, 30), kGreen);
    // high would reach x 230 and y 120, but it is cut at the content's right edge of 90 and bottom
    // of 50, so (95, 30) and (70, 55) show the box's blue margin.
    EXPECT_EQ(pixel(95, 30), kBlue) << "cut to the box's content";
    EXPECT_EQ(pixel(70, 55), kBlue);
    // The point (150, 30) lies beyond the box's width of 100.
    EXPECT_EQ(pixel(150, 30), kRootColour);
}

TEST_F(WidgetWindowTest, ANewLabelTextRepaintsOnlyThatLabel) {
    loadStyles("Bar#root { background-color: rgb(10, 20, 30); }\n"
               "Label { height: 24px; background-color: rgb(0, 0, 96); "
               "foreground-color: rgb(255, 255, 255); }\n"
               "Label#b { width: 150px; outer-margin-left: 20px; }\n");
    auto root = makeBar();
    std::vector<std::shared_ptr<Label>> labels;
    // Three labels, each 24 high, are stacked from the top; b is 150 wide and shifted 20 to the
    // right by its outer left margin.
    for (const char* name : {"a", "b", "c"}) {
        labels.push_back(std::make_shared<Label>());
        labels.back()->initialise(name);
        root->addChild(labels.back(), name);
    }
    ASSERT_NO_FATAL_FAILURE(openWindow(root));
    auto before = window->capture();
    ASSERT_TRUE(before);
    // Counts the paints made so far, so the test can count those the text change causes.
    const std::size_t paints = window->paints.size();

    labels[1]->setText("Changed text");
    // Waits for a new paint and then settles, so any later paint would also be counted below.
    ASSERT_TRUE(waitFor([&] { return window->paints.size() > paints; }));
    ASSERT_TRUE(settle());
    const GP::Rect label = labels[1]->absoluteRect();
    // b follows a's 24 pixels, so it spans y 24 to 48 and x 20 to 170.
    EXPECT_EQ(label, (GP::Rect{20, 24, 170, 48}));
    ASSERT_EQ(window->paints.size(), paints + 1) << "one paint";
    // The only new paint's region is exactly b's rect.
    EXPECT_EQ(rectsOf(window->paints.back()), std::vector<GP::Rect>{label});
    auto after = window->capture();
    ASSERT_TRUE(after);
    EXPECT_GT(WindowTestSupport::differingPixels(*before, *after, label), 0) << "new text shown";
    const GP::Rect whole{0, 0, 300, 200};
    // Every changed pixel lies inside the label, because the count over the whole window equals
    // the count inside it.
    EXPECT_EQ(WindowTestSupport::differingPixels(*before, *after, whole),
              WindowTestSupport::differingPixels(*before, *after, label))
        << "nothing outside the label changed";

    // Sets the same text again, and three ticks pass with no new paint.
    labels[1]->setText("Changed text");
    ASSERT_TRUE(waitTicks(3));
    EXPECT_EQ(window->paints.size(), paints + 1) << "the same text paints nothing";
}

} // namespace
} // namespace Lumo::Lwl::Testing
