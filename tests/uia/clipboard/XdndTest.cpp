// Drags between windows of the test program on a real X server (the test
// runs under xvfb-run), driven by xdotool: the source window starts a drag
// when its drag detection says so, the drag runs in a nested loop until the
// release, and the target window takes it through a DragDropEventTarget.
// Each xdotool step starts when the program has reacted to the one before,
// checked from a timer that also fires inside the drag's loop.
#include "support/ChildProcess.h"
#include "support/WindowTestSupport.h"
#include "support/Xdotool.h"
#include "support/XdotoolScript.h"

#include "uia/application/Application.h"
#include "uia/application/Init_UIA.h"
#include "uia/clipboard/DirectDataObject.h"
#include "uia/clipboard/DragDropEventTarget.h"
#include "uia/clipboard/DropSource.h"
#include "uia/clipboard/FileListClipBoardFormat.h"
#include "uia/clipboard/IDragDropDelegate.h"
#include "uia/clipboard/TextClipBoardFormat.h"
#include "uia/loop/EventTypes.h"
#include "uia/window/PictureDC.h"
#include "uia/window/sdl/WindowImplSDL.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h> // after GoogleTest: its names clash with Xlib's macros
#include <X11/Xutil.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Lumo::UIA;
using ClipboardTestSupport::ChildProcess;
using Script = ClipboardTestSupport::XdotoolScript;
using Params = WindowCreateParams;
using WindowTestSupport::isViewable;
using WindowTestSupport::mouseMoveTo;
using WindowTestSupport::paramsAt;
using namespace std::chrono_literals;

namespace {

// The source: a left press and a move start a drag of what offer makes.
class SourceWindow : public StandaloneWindow, public DropSource {
public:
    bool mayStartDrag(const tMouseButtonEvent&) override { return true; }
    bool handleEvent(std::uint32_t type, void* data) override {
        if (type == Events::kDragSourceDone) {
            outcomes.push_back(static_cast<tDragSourceDone*>(data)->outcome);
            return true;
        }
        if (type == Events::kCaptureLost)
            ++captureLost;
        if (offerMouseEvent(type, data) == eStartDrag) {
            ++dragsStarted;
            IDragDropDelegate::current().startDataDrag(
                offer(), DropEffect::kCopy | DropEffect::kMove, this, image,
                [this] { ++completions; }, this);
        }
        return StandaloneWindow::handleEvent(type, data);
    }
    std::function<std::shared_ptr<DataObject>()> offer;
    std::optional<tDragImage> image;
    int dragsStarted = 0, completions = 0, captureLost = 0;
    std::vector<std::uint32_t> outcomes;
};

// A target: offers each drag-over to a DragDropEventTarget, which takes text
// and file lists with a copy and writes what happens to the log.
class TargetWindow : public StandaloneWindow {
public:
    TargetWindow() {
        DragDropEventTarget::tDropHandler handler;
        handler.accepts = [this](tDragOverEvent& over) {
            IDragDropDelegate& d = IDragDropDelegate::current();
            log.push_back("over " + std::to_string(over.x) + "," + std::to_string(over.y));
            if (!d.offersText(*over.data) && !d.offersFileList(*over.data))
                return false;
            over.effect = over.allowedEffects & DropEffect::kCopy;
            return true;
        };
        handler.drop = [this](tDropEvent& drop) {
            IDragDropDelegate& d = IDragDropDelegate::current();
            std::string entry = "drop";
            if (auto text = d.text(*drop.data))
                entry += " text:" + *text;
            if (auto files = d.fileList(*drop.data))
                for (const std::string& f : *files)
                    entry += " file:" + f;
            log.push_back(entry);
        };
        handler.leave = [this] { log.push_back("leave"); };
        target.addDropHandler(handler);
    }
    bool handleEvent(std::uint32_t type, void* data) override {
        if (type == Events::kDragOver)
            return target.sendEvent(type, data);
        if (type >= Events::kForwardedFirst && type <= Events::kForwardedLast)
            log.push_back("window " + std::to_string(type));
        return StandaloneWindow::handleEvent(type, data);
    }
    // Over-events once, then the others in order.
    std::vector<std::string> summary() const {
        std::vector<std::string> s;
        for (const std::string& entry : log)
            if (entry.rfind("over", 0) != 0 || s.empty() || s.back() != "over")
                s.push_back(entry.rfind("over", 0) == 0 ? "over" : entry);
        return s;
    }
    std::vector<std::string> log;
    DragDropEventTarget target;
};

class XdndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Init_UIA()) << SDL_GetError();
        app = std::make_unique<Application>();
        ASSERT_TRUE(source.create(paramsAt(0, 0, "Drag source")));
        ASSERT_TRUE(target.create(paramsAt(300, Params::kDropTarget, "Drop target")));
        ASSERT_TRUE(plain.create(paramsAt(600, 0, "No drops")));
        for (WindowBase* w : std::initializer_list<WindowBase*>{&source, &target, &plain})
            w->setVisible(true);
        ASSERT_TRUE(app->runUntil(
            [this] { return isViewable(source) && isViewable(target) && isViewable(plain); }, 10s));
        source.offer = [] {
            TextClipBoardFormat text("Grüße, drag");
            return DETAIL::DirectDataObject::create({&text});
        };
    }
    void TearDown() override {
        source.destroy();
        target.destroy();
        plain.destroy();
        app.reset();
        Exit_UIA();
    }

    // The 32-bit items of a window's property, as another client sees them.
    static std::vector<unsigned long> property(WindowBase& w, const char* name) {
        Display* d = XOpenDisplay(nullptr);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> values;
        if (XGetWindowProperty(d, WindowTestSupport::x11Window(w), XInternAtom(d, name, False), 0,
                               16, False, AnyPropertyType, &type, &format, &count, &after,
                               &data) == Success &&
            format == 32) {
            auto* items = reinterpret_cast<unsigned long*>(data);
            values.assign(items, items + count);
        }
        if (data)
            XFree(data);
        XCloseDisplay(d);
        return values;
    }
    bool run(std::vector<Script::Step> steps) {
        Script script(*app, std::move(steps));
        const bool done = app->runUntil([&] { return script.done(); }, 30s);
        EXPECT_TRUE(done) << "stuck after: xdotool " << script.waitingOn() << " (drags started "
                          << source.dragsStarted << ", target log " << target.log.size() << ")";
        return done;
    }
    // Press in the source and move far enough to start the drag. The source
    // has the keyboard focus first, as a click gives it on a desktop (SDL
    // captures the mouse for the focused window).
    // (A second drag presses elsewhere: a press near the last one would be
    // the second press of a double click.)
    std::vector<Script::Step> startDrag(int x = 40, int y = 40) {
        const int drag = source.dragsStarted + 1;
        return {{"windowfocus --sync " + std::to_string(WindowTestSupport::x11Window(source))},
                {mouseMoveTo(source, x, y) + " mousedown 1"},
                {mouseMoveTo(source, x + 20, y + 20),
                 [this, drag] { return source.dragsStarted == drag; }}};
    }
    bool dragEnded() const { return source.completions == 1; }

    std::unique_ptr<Application> app;
    SourceWindow source;
    TargetWindow target;
    StandaloneWindow plain;
};

TEST_F(XdndTest, OnlyWindowsWithTheDropOptionAnnounceThemselves) {
    // SDL's own drop support would mark every window; only the window with
    // the drop option is marked, and it names its proxy.
    EXPECT_EQ(property(target, "XdndAware"), std::vector<unsigned long>{5});
    EXPECT_EQ(property(target, "XdndProxy").size(), 1u);
    EXPECT_TRUE(property(source, "XdndAware").empty());
    EXPECT_TRUE(property(plain, "XdndAware").empty());
}

TEST_F(XdndTest, TextMovesToAnotherWindowWithEventsInOrder) {
    auto steps = startDrag();
    steps.push_back({mouseMoveTo(target, 50, 40), [this] { return !target.log.empty(); }});
    steps.push_back({mouseMoveTo(target, 70, 50), [this] { return target.log.size() >= 2; }});
    steps.push_back({"mouseup 1", [this] { return dragEnded(); }});
    ASSERT_TRUE(run(steps));
    EXPECT_EQ(target.summary(),
              (std::vector<std::string>{"over", "drop text:Grüße, drag", "leave"}));
    EXPECT_EQ(target.log.back(), "leave");
    EXPECT_EQ(target.log[target.log.size() - 3], "over 70,50"); // the drop's place
    EXPECT_EQ(source.outcomes, (std::vector<std::uint32_t>{DropEffect::kCopy}));
    EXPECT_EQ(source.captureLost, 1); // the release went to the drag
}

TEST_F(XdndTest, FileListMovesToAnotherWindow) {
    source.offer = [] {
        FileListClipBoardFormat files({"/tmp/a b.txt", "/tmp/ü.txt"});
        return DETAIL::DirectDataObject::create({&files});
    };
    auto steps = startDrag();
    steps.push_back({mouseMoveTo(target, 50, 40), [this] { return !target.log.empty(); }});
    steps.push_back({"mouseup 1", [this] { return dragEnded(); }});
    ASSERT_TRUE(run(steps));
    EXPECT_EQ(target.summary(), (std::vector<std::string>{
                                    "over", "drop file:/tmp/a b.txt file:/tmp/ü.txt", "leave"}));
    EXPECT_EQ(source.outcomes, (std::vector<std::uint32_t>{DropEffect::kCopy}));
}

TEST_F(XdndTest, DropOnAWindowWithoutTheDropOptionIsRefused) {
    auto steps = startDrag();
    steps.push_back({mouseMoveTo(target, 50, 40), [this] { return !target.log.empty(); }});
    steps.push_back({mouseMoveTo(plain, 50, 40), [this] { return target.log.back() == "leave"; }});
    steps.push_back({"mouseup 1", [this] { return dragEnded(); }});
    ASSERT_TRUE(run(steps));
    EXPECT_EQ(target.summary(), (std::vector<std::string>{"over", "leave"}));
    EXPECT_EQ(source.outcomes, (std::vector<std::uint32_t>{DragOutcome::kNothing}));
}

TEST_F(XdndTest, EscapeCancelsTheDrag) {
    auto steps = startDrag();
    steps.push_back({mouseMoveTo(target, 50, 40), [this] { return !target.log.empty(); }});
    steps.push_back({"key Escape", [this] { return dragEnded(); }});
    steps.push_back({"mouseup 1"});
    ASSERT_TRUE(run(steps));
    EXPECT_EQ(target.summary(), (std::vector<std::string>{"over", "leave"}));
    EXPECT_EQ(source.outcomes, (std::vector<std::uint32_t>{DragOutcome::kCancelled}));
}

TEST_F(XdndTest, DragImageFollowsThePointerWithoutHidingTheTarget) {
    // The image is painted through a device context on a picture: a green
    // square with a transparent corner.
    auto picture = std::make_shared<Picture>();
    ASSERT_TRUE(picture->resize(24, 24));
    Picture green;
    ASSERT_TRUE(green.resize(24, 24));
    green.fill(0xFF00AA00);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            green.setPixel(x, y, 0x0000AA00);
    PictureDC dc(*picture);
    dc.drawPicture(green);
    source.image = tDragImage{picture, {12, 12}};

    std::unique_ptr<Picture> screen;
    auto steps = startDrag();
    steps.push_back({mouseMoveTo(target, 100, 80), [&] {
                         if (target.log.empty())
                             return false;
                         // Capture the root window while the drag is over the target.
                         Display* d = XOpenDisplay(nullptr);
                         XImage* image = XGetImage(d, DefaultRootWindow(d), 388, 68, 24, 24,
                                                   AllPlanes, ZPixmap);
                         screen = std::make_unique<Picture>();
                         screen->resize(24, 24);
                         for (int py = 0; py < 24; ++py)
                             for (int px = 0; px < 24; ++px)
                                 screen->setPixel(px, py, XGetPixel(image, px, py) & 0xFFFFFF);
                         XDestroyImage(image);
                         XCloseDisplay(d);
                         return true;
                     }});
    steps.push_back({"mouseup 1", [this] { return dragEnded(); }});
    ASSERT_TRUE(run(steps));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->pixel(12, 12), 0x00AA00u); // under the pointer
    EXPECT_EQ(screen->pixel(23, 23), 0x00AA00u);
    EXPECT_NE(screen->pixel(2, 2), 0x00AA00u); // the transparent corner shows the window
    EXPECT_EQ(target.summary(),
              (std::vector<std::string>{"over", "drop text:Grüße, drag", "leave"}));
}

} // namespace

// Another toolkit's drag-and-drop (Tk with tkdnd) in a program of its own.
class XdndInteropTest : public XdndTest {
protected:
    // Starts the script and waits until its window is up; the window's id.
    std::string startTk(const char* script, const char* title) {
        tk = std::make_unique<ChildProcess>(
            std::vector<std::string>{"wish", std::string(LUMO_TEST_SOURCE_DIR) + "/tk/" + script});
        EXPECT_TRUE(app->runUntil(
            [&] { return tk->poll() || tk->output().find("ready") != std::string::npos; }, 20s));
        auto search = WindowTestSupport::startXdotool("search --name '" + std::string(title) + "'");
        app->runUntil([&] { return search->poll(); }, 10s);
        const std::string id = search->output().substr(0, search->output().find('\n'));
        EXPECT_FALSE(id.empty()) << title;
        return id;
    }
    bool tkPrinted(const std::string& line) {
        tk->poll();
        return tk->output().find(line) != std::string::npos;
    }
    std::unique_ptr<ChildProcess> tk;
};

TEST_F(XdndInteropTest, TextAndFilesDropOnAnotherToolkitsWindow) {
    const std::string tkWindow = startTk("tkdnd-target.tcl", "Tk drop target");
    auto steps = startDrag();
    steps.push_back({"mousemove --sync --window " + tkWindow + " 100 60"});
    steps.push_back({"mousemove --sync --window " + tkWindow + " 110 70"});
    steps.push_back({"mouseup 1", [this] { return dragEnded(); }});
    ASSERT_TRUE(run(steps));
    EXPECT_EQ(source.outcomes, (std::vector<std::uint32_t>{DropEffect::kCopy}));
    // Tk prints its data as a list: braces round a text with a space.
    EXPECT_TRUE(app->runUntil([&] { return tkPrinted("text:{Grüße, drag}\n"); }, 10s))
        << tk->output();

    // (tkdnd decodes each escaped byte of a URI as a character of its own,
    // so the names stay ASCII here.)
    source.offer = [] {
        FileListClipBoardFormat files({"/tmp/a b.txt", "/tmp/c%d.txt"});
        return DETAIL::DirectDataObject::create({&files});
    };
    source.completions = 0;
    auto again = startDrag(120, 90);
    again.push_back({"mousemove --sync --window " + tkWindow + " 100 60"});
    again.push_back({"mousemove --sync --window " + tkWindow + " 110 70"});
    again.push_back({"mouseup 1", [this] { return dragEnded(); }});
    ASSERT_TRUE(run(again));
    EXPECT_EQ(source.outcomes, (std::vector<std::uint32_t>{DropEffect::kCopy, DropEffect::kCopy}));
    EXPECT_TRUE(app->runUntil([&] { return tkPrinted("files:/tmp/a b.txt|/tmp/c%d.txt\n"); }, 10s))
        << tk->output();
}

TEST_F(XdndInteropTest, AnotherToolkitsTextDropsOnTheProgram) {
    const std::string tkWindow = startTk("tkdnd-source.tcl", "Tk drag source");
    const std::vector<Script::Step> steps{
        {"windowfocus --sync " + tkWindow},
        {"mousemove --sync --window " + tkWindow + " 100 60 mousedown 1"},
        {"mousemove --sync --window " + tkWindow + " 120 80"},
        {"mousemove --sync --window " + tkWindow + " 140 100"},
        {mouseMoveTo(target, 50, 40), [this] { return !target.log.empty(); }},
        {mouseMoveTo(target, 60, 50)},
        {"mouseup 1", [this] { return tkPrinted("ended"); }},
    };
    ASSERT_TRUE(run(steps)) << tk->output();
    EXPECT_EQ(target.summary(),
              (std::vector<std::string>{"over", "drop text:Grüße from Tk", "leave"}));
}
