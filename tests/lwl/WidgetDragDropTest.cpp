// Drags between widgets of two toolkit windows on a real X server (the test
// runs under xvfb-run), driven by xdotool: a widget of one window starts a
// drag with a picture of its own, and the pane of another window offers it
// to the widget under the pointer and its ancestors. Each xdotool step
// starts once the program has reacted to the one before (the drag runs the
// loop until the release).
#include "support/WidgetTestSupport.h"

#include "support/WindowTestSupport.h"
#include "support/XdotoolScript.h"

#include "lwl/Window.h"
#include "uia/application/Application.h"
#include "uia/application/Init_UIA.h"
#include "uia/clipboard/DirectDataObject.h"
#include "uia/clipboard/IDragDropDelegate.h"
#include "uia/clipboard/TextClipBoardFormat.h"
#include "uia/loop/EventTypes.h"
#include "uia/picture/Picture.h"
#include "uia/window/PictureDC.h"
#include "uia/window/StandaloneWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h> // after GoogleTest: its names clash with Xlib's macros
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace Lumo::Lwl::Testing {
namespace {

using namespace std::chrono_literals;
using Script = ClipboardTestSupport::XdotoolScript;
using Params = UIA::WindowCreateParams;
using WindowTestSupport::isViewable;
using WindowTestSupport::mouseMoveTo;
using WindowTestSupport::paramsAt;
namespace Events = UIA::Events;
using Log = std::vector<std::string>;

constexpr std::uint32_t kImageGreen = 0x00AA00;

// A 24 × 24 green square with a transparent top-left corner, painted through
// a device context on a picture.
std::shared_ptr<UIA::Picture> dragPicture() {
    UIA::Picture green;
    green.resize(24, 24);
    green.fill(0xFF000000 | kImageGreen);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            green.setPixel(x, y, kImageGreen);
    auto picture = std::make_shared<UIA::Picture>();
    picture->resize(24, 24);
    UIA::PictureDC dc(*picture);
    dc.drawPicture(green);
    return picture;
}

// A widget that can be dragged: a left press and a move start a drag of its
// text, shown as the green square with the pointer at its centre. It writes
// its mouse events and the drag's outcome into its log.
class Chip : public Bar {
public:
    bool mayStartDrag(const UIA::tMouseButtonEvent&) override { return true; }
    bool onMouseEvent(std::uint32_t code, const UIA::MouseEventData&) override {
        log.push_back(std::to_string(code));
        return true;
    }
    std::string text = "Grüße vom Chip";
    GP::Point pressPoint{-1, -1};
    int dragsStarted = 0, completions = 0;
    Log log;

protected:
    void startDrag(GP::Point press) override {
        ++dragsStarted;
        pressPoint = press;
        UIA::TextClipBoardFormat format(text);
        UIA::IDragDropDelegate::current().startDataDrag(
            UIA::DETAIL::DirectDataObject::create({&format}),
            UIA::DropEffect::kCopy | UIA::DropEffect::kMove, pane()->platformWindow(),
            UIA::tDragImage{dragPicture(), {12, 12}}, [this] { ++completions; }, this);
    }
    void onDragSourceDone(std::uint32_t outcome) override {
        log.push_back("outcome " + std::to_string(outcome));
    }
};

// Lets the widget take text with a copy, writing each step with the
// widget's own point into the log.
void takeText(Widget& widget, const std::string& name, Log& log) {
    UIA::DragDropEventTarget::tDropHandler handler;
    handler.accepts = [&log, name](UIA::tDragOverEvent& over) {
        if (!UIA::IDragDropDelegate::current().offersText(*over.data))
            return false;
        log.push_back("over " + name + " " + std::to_string(over.x) + "," + std::to_string(over.y));
        over.effect = over.allowedEffects & UIA::DropEffect::kCopy;
        return true;
    };
    handler.drop = [&log, name](UIA::tDropEvent& drop) {
        log.push_back("drop " + name + " " + std::to_string(drop.x) + "," + std::to_string(drop.y) +
                      " " + UIA::IDragDropDelegate::current().text(*drop.data).value_or("-"));
    };
    handler.leave = [&log, name] { log.push_back("leave " + name); };
    widget.addDropHandler(handler);
}

// Three 200 × 150 windows side by side. The source (x 0) holds a 30-pixel
// bar and the chip (60 high) below it. The target (x 300, drops allowed)
// holds "top" (40 high, takes nothing) and "well" (80 high, margin 10, takes
// text) with "label" (30 high, takes nothing) inside. The third (x 600) has
// no drop option; its root would take text.
class WidgetDragDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(UIA::Init_UIA()) << SDL_GetError();
        app = std::make_unique<UIA::Application>();
        loadStyles("Bar#pad { height: 30px; }\n"
                   "Bar#chip { height: 60px; }\n"
                   "Bar#top { height: 40px; }\n"
                   "Bar#well { height: 80px; margin: 10px; }\n"
                   "Bar#label { height: 30px; }\n");
        auto sourceRoot = makeBar();
        addBar(*sourceRoot, "pad");
        chip = std::make_shared<Chip>();
        chip->initialise(Bar::eTopToBottom);
        sourceRoot->addChild(chip, "chip");
        source.setRootWidget(sourceRoot, "root");

        auto targetRoot = makeBar();
        addBar(*targetRoot, "top");
        well = addBar(*targetRoot, "well");
        addBar(*well, "label");
        takeText(*well, "well", log);
        target.setRootWidget(targetRoot, "root");

        auto plainRoot = makeBar();
        takeText(*plainRoot, "plain", log);
        plain.setRootWidget(plainRoot, "root");

        ASSERT_TRUE(source.create(paramsAt(0, 0, "Widget drag source")));
        ASSERT_TRUE(target.create(paramsAt(300, Params::kDropTarget, "Widget drop target")));
        ASSERT_TRUE(plain.create(paramsAt(600, 0, "Widget window without drops")));
        for (UIA::WindowBase* w : std::initializer_list<UIA::WindowBase*>{&source, &target, &plain})
            w->setVisible(true);
        ASSERT_TRUE(app->runUntil(
            [this] {
                return isViewable(source) && isViewable(target) && isViewable(plain) &&
                       well->absoluteRect() == GP::Rect{0, 40, 200, 120} &&
                       chip->absoluteRect() == GP::Rect{0, 30, 200, 90};
            },
            10s));
    }
    void TearDown() override {
        source.destroy();
        target.destroy();
        plain.destroy();
        app.reset();
        UIA::Exit_UIA();
    }

    // The colour of the screen's pixel (root window coordinates).
    static std::uint32_t screenPixel(int x, int y) {
        Display* d = XOpenDisplay(nullptr);
        XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
        const std::uint32_t pixel = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
        if (image)
            XDestroyImage(image);
        XCloseDisplay(d);
        return pixel;
    }
    // Press on the chip (at its point 40, 20) and move far enough to start
    // its drag; the source has the keyboard focus first, as a click gives
    // it on a desktop.
    std::vector<Script::Step> startChipDrag() {
        return {{"windowfocus --sync " + std::to_string(WindowTestSupport::x11Window(source))},
                {mouseMoveTo(source, 40, 50) + " mousedown 1"},
                {mouseMoveTo(source, 60, 70), [this] { return chip->dragsStarted == 1; }}};
    }
    bool run(std::vector<Script::Step> steps) {
        Script script(*app, std::move(steps));
        const bool done = app->runUntil([&] { return script.done(); }, 30s);
        EXPECT_TRUE(done) << "stuck after: xdotool " << script.waitingOn();
        return done;
    }
    bool dragEnded() const { return chip->completions == 1; }
    // What the chip heard after its press, besides moves of the pointer and
    // its leaving: the drag's outcome, and then its release (the drag took
    // the window's own).
    Log afterPress() const {
        auto press = std::find(chip->log.begin(), chip->log.end(), "100002");
        Log heard;
        if (press != chip->log.end())
            for (auto it = press + 1; it != chip->log.end(); ++it)
                if (*it != "1002" && *it != "1005" && *it != "100026")
                    heard.push_back(*it);
        return heard;
    }

    std::unique_ptr<UIA::Application> app;
    ToolkitScope toolkit;
    Window<UIA::StandaloneWindow> source, target, plain;
    std::shared_ptr<Chip> chip;
    std::shared_ptr<Bar> well;
    Log log;
};

TEST_F(WidgetDragDropTest, AWidgetDragsTextWithItsPictureOntoAWidgetOfAnotherWindow) {
    std::vector<std::uint32_t> underPointer;
    auto steps = startChipDrag();
    // Over the label: its parent, the well, takes the drag.
    steps.push_back({mouseMoveTo(target, 50, 60), [this] { return !log.empty(); }});
    steps.push_back({mouseMoveTo(target, 70, 80), [&] {
                         if (log.size() < 2)
                             return false;
                         // The picture under the pointer (target's 70, 80 is the
                         // screen's 370, 80), its transparent corner showing the
                         // window beneath. The X server moves the picture's window
                         // after the drag message went out, so the screen is read
                         // again until it shows the picture there (the script's
                         // time limit ends a picture that never gets there).
                         underPointer = {screenPixel(370, 80), screenPixel(370 + 11, 80 + 11),
                                         screenPixel(370 - 10, 80 - 10)};
                         return underPointer[0] == kImageGreen && underPointer[1] == kImageGreen &&
                                underPointer[2] != kImageGreen;
                     }});
    steps.push_back({"mouseup 1", [this] { return dragEnded(); }});
    ASSERT_TRUE(run(steps));

    EXPECT_EQ(log, (Log{"over well 50,20", "over well 70,40", "drop well 70,40 Grüße vom Chip",
                        "leave well"}));
    EXPECT_EQ(chip->pressPoint, (GP::Point{40, 20}));
    ASSERT_EQ(underPointer.size(), 3u);
    EXPECT_EQ(underPointer[0], kImageGreen);
    EXPECT_EQ(underPointer[1], kImageGreen);
    EXPECT_NE(underPointer[2], kImageGreen);
    EXPECT_EQ(afterPress(), (Log{"outcome " + std::to_string(UIA::DropEffect::kCopy), "100008"}));
    EXPECT_EQ(source.pane().pressedWidget(), nullptr);
}

TEST_F(WidgetDragDropTest, AWindowWithoutTheDropOptionRefusesTheDrop) {
    auto steps = startChipDrag();
    steps.push_back({mouseMoveTo(plain, 50, 40)});
    steps.push_back({mouseMoveTo(plain, 70, 60)});
    steps.push_back({"mouseup 1", [this] { return dragEnded(); }});
    ASSERT_TRUE(run(steps));
    EXPECT_TRUE(log.empty()) << "the window's widgets never saw the drag";
    EXPECT_EQ(afterPress(),
              (Log{"outcome " + std::to_string(UIA::DragOutcome::kNothing), "100008"}));
    EXPECT_EQ(source.pane().pressedWidget(), nullptr);
}

} // namespace
} // namespace Lumo::Lwl::Testing
