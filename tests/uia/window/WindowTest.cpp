// Real windows on an X server (the test runs under xvfb-run), driven by
// xdotool and watched through the X server's own image of the window.
#include "support/WindowTestSupport.h"

#include "gp/BuiltinResources.h"
#include "gp/FileStream.h"
#include "uia/application/Application.h"
#include "uia/application/Init_UIA.h"
#include "uia/loop/EventTypes.h"
#include "uia/loop/InteractionMode.h"
#include "uia/picture/PngWriter.h"
#include "uia/window/sdl/KeyTable.h"
#include "uia/window/sdl/WindowImplSDL.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h> // after GoogleTest: its names clash with Xlib's macros

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace Lumo::UIA;
using namespace WindowTestSupport;
using Lumo::GP::Rect;
using Params = WindowCreateParams;
using namespace std::chrono_literals;

namespace {

// Application that records activation changes and answers each quit query itself, counting the
// query and writing 1 or 0 into the byte the event points at. Every other event goes to the base
// class.
class TestApp : public Application {
public:
    bool handleEvent(std::uint32_t type, void* data) override {
        if (type == Events::kAppActivated || type == Events::kAppDeactivated)
            activations.push_back(type);
        if (type == Events::kQuitQuery) {
            ++queries;
            *static_cast<std::uint8_t*>(data) = allowQuit ? 1 : 0;
            return true;
        }
        return Application::handleEvent(type, data);
    }
    bool allowQuit = true;
    int queries = 0;
    std::vector<std::uint32_t> activations;
};

// Opaque colours in the 0xAARRGGBB form that pixel() reports.
constexpr std::uint32_t kRed = 0xFFCC0000;
constexpr std::uint32_t kGreen = 0xFF00AA00;

class WindowTest : public ::testing::Test {
protected:
    // Each test starts the window layer and a new TestApp, and needs the X connection open.
    void SetUp() override {
        ASSERT_TRUE(Init_UIA()) << SDL_GetError();
        app = std::make_unique<TestApp>();
        ASSERT_TRUE(x.isOpen());
    }
    // Tears down in reverse order of creation: the window first, then the application, and the
    // layer last.
    void TearDown() override {
        window.reset();
        app.reset();
        Exit_UIA();
    }

    // The updater's window: 627 × 335 client pixels, fixed size, shown.
    void openWindow() {
        window = std::make_unique<Recorder>();
        Params p;
        // The size is given as client size, and kFixedSize keeps it from being resized, as the
        // first test checks through SDL's flags and the size hints.
        p.flags = Params::kSizeGiven | Params::kClientSize | Params::kTitleGiven;
        p.options = Params::kFixedSize;
        p.right = 627;
        p.bottom = 335;
        p.title = "Window test";
        ASSERT_TRUE(window->create(p)) << window->createError();
        window->setVisible(true);
        // The X window id, used by every xdotool command and X query that follows.
        id = x11Window(*window);
        ASSERT_NE(id, 0u);
        // Waits for the first paint, so the window is mapped and its back buffer filled before a
        // test acts on it.
        ASSERT_TRUE(waitFor([&] { return window->has(Events::kPaint); }));
    }
    // The window layer started again as in a program that installed no X
    // error handler of its own; the window's native X11 handles.
    std::optional<DETAIL::NativeX11::tWindow> openWindowAfterAPlainStart() {
        // The application goes before Exit_UIA, the same order as TearDown.
        app.reset();
        Exit_UIA();
        // Puts back Xlib's default handler, which ends the program on an error, before SDL's video
        // starts again and installs its own on top.
        XSetErrorHandler(nullptr);
        if (!Init_UIA())
            return std::nullopt;
        app = std::make_unique<TestApp>();
        openWindow();
        // Hands back the display and window handles, so a test can send X requests on the window's
        // own connection.
        return static_cast<DETAIL::WindowImplSDL*>(window->impl())->nativeX11();
    }
    // Runs the event loop until done returns true or 10 seconds pass; the result says which
    // happened.
    bool waitFor(const std::function<bool()>& done) { return app->runUntil(done, 10s); }
    bool focus() {
        // --sync makes xdotool wait until the focus has moved, and the window must then have
        // reported kFocusGained.
        return xdotool("windowfocus --sync " + std::to_string(id)) &&
               waitFor([&] { return window->has(Events::kFocusGained); });
    }
    // The xdotool words that move the pointer to client point x, y of this window.
    std::string moveTo(int x, int y) { return WindowTestSupport::mouseMoveTo(id, x, y); }
    // Whether the X server shows exactly what the back buffer holds.
    bool screenShowsBackBuffer() {
        // The X server's copy of the window is compared with the back buffer over its whole area.
        auto shown = x.image(id);
        auto held = window->capture();
        // Widths are compared first, so differingPixels only sees pictures of the same width.
        return shown && held && shown->width() == held->width() &&
               differingPixels(*shown, *held, {0, 0, held->width(), held->height()}) == 0;
    }

    XServer x;
    std::unique_ptr<TestApp> app;
    std::unique_ptr<Recorder> window;
    unsigned long id = 0;
};

TEST_F(WindowTest, FixedWindowHasExactly627By335ClientPixelsAndCannotBeResized) {
    openWindow();
    EXPECT_EQ(window->clientSize(), (Lumo::GP::Point{627, 335}));
    // The X server's own size for the window must equal the client size.
    EXPECT_EQ(x.size(id), (std::pair<int, int>{627, 335}));
    auto* impl = static_cast<DETAIL::WindowImplSDL*>(window->impl());
    // The window is not resizable on the SDL side either.
    EXPECT_FALSE(SDL_GetWindowFlags(impl->sdlWindow()) & SDL_WINDOW_RESIZABLE);
    // What a window manager reads: minimum and maximum size both the client size.
    auto hints = x.sizeHints(id);
    ASSERT_TRUE(hints);
    EXPECT_TRUE(hints->hasMin && hints->hasMax);
    EXPECT_EQ(hints->minWidth, 627);
    EXPECT_EQ(hints->maxWidth, 627);
    EXPECT_EQ(hints->minHeight, 335);
    EXPECT_EQ(hints->maxHeight, 335);
    // The back buffer has the client size too.
    auto picture = window->capture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 627);
    EXPECT_EQ(picture->height(), 335);
    // The window created here is the application's main window.
    EXPECT_EQ(app->mainWindow(), window.get());
}

TEST_F(WindowTest, RefusedCloseRequestKeepsTheWindowAndAnAcceptedOneQuits) {
    openWindow();
    app->allowQuit = false;
    // A window-manager close request. With allowQuit false the quit query answers 0, so the window
    // stays and no quit is recorded.
    x.sendDeleteWindow(id);
    ASSERT_TRUE(waitFor([&] { return window->has(Events::kWindowCloseRequested); }));
    // Exactly one quit query per close request.
    EXPECT_EQ(app->queries, 1);
    EXPECT_TRUE(window->hasNativeWindow());
    EXPECT_FALSE(window->has(Events::kWindowDestroyed));
    EXPECT_FALSE(app->quitRequested());

    app->allowQuit = true;
    // Accepted this time: the native window is destroyed, a quit is requested, and the application
    // no longer has a main window.
    x.sendDeleteWindow(id);
    ASSERT_TRUE(waitFor([&] { return window->has(Events::kWindowDestroyed); }));
    EXPECT_FALSE(window->hasNativeWindow());
    EXPECT_TRUE(app->quitRequested());
    EXPECT_EQ(app->mainWindow(), nullptr);
}

TEST_F(WindowTest, ClickPressesAndReleasesWithCaptureAndASecondClickIsADoubleClick) {
    openWindow();
    // Left press and release at client point (100, 50). Entering the window is reported as well,
    // as kMouseEnter.
    ASSERT_TRUE(xdotool(moveTo(100, 50) + " click 1"));
    ASSERT_TRUE(waitFor([&] { return window->count(Events::kMouseButton) >= 2; }));
    EXPECT_TRUE(window->has(Events::kMouseEnter));
    auto buttons = window->of(Events::kMouseButton);
    EXPECT_EQ(buttons[0].button.kind, tMouseButtonEvent::ePress);
    EXPECT_EQ(buttons[0].button.button, tMouseButtonEvent::eLeft);
    EXPECT_EQ(buttons[0].button.x, 100);
    EXPECT_EQ(buttons[0].button.y, 50);
    // The press takes the mouse capture and the release gives it back, as the captured flag
    // recorded with each event shows.
    EXPECT_TRUE(buttons[0].captured);
    EXPECT_EQ(buttons[1].button.kind, tMouseButtonEvent::eRelease);
    EXPECT_FALSE(buttons[1].captured);

    // Two right clicks 60 ms apart: the second press is reported as eDoubleClick instead of
    // ePress.
    ASSERT_TRUE(xdotool("click --repeat 2 --delay 60 3"));
    ASSERT_TRUE(waitFor([&] { return window->count(Events::kMouseButton) >= 6; }));
    buttons = window->of(Events::kMouseButton);
    const std::uint32_t kinds[] = {tMouseButtonEvent::ePress, tMouseButtonEvent::eRelease,
                                   tMouseButtonEvent::eDoubleClick, tMouseButtonEvent::eRelease};
    // Events 0 and 1 are the left click; the right clicks are events 2 to 5.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(buttons[2 + i].button.kind, kinds[i]) << i;
        EXPECT_EQ(buttons[2 + i].button.button, tMouseButtonEvent::eRight) << i;
    }
}

TEST_F(WindowTest, DragReleasedOutsideTheWindowStillReleasesTheCapture) {
    openWindow();
    auto* impl = static_cast<DETAIL::WindowImplSDL*>(window->impl());
    int left = 0, top = 0;
    SDL_GetWindowPosition(impl->sdlWindow(), &left, &top);
    // A screen point 40 pixels right of and 30 below the client area's bottom-right corner, taken
    // from SDL's position of the window.
    const int outsideX = left + 627 + 40, outsideY = top + 335 + 30;
    // The button goes down inside, the pointer leaves while it is held, and the button comes up
    // outside.
    ASSERT_TRUE(xdotool(moveTo(100, 50) + " mousedown 1 mousemove --sync " +
                        std::to_string(outsideX) + " " + std::to_string(outsideY) + " mouseup 1"));
    ASSERT_TRUE(waitFor([&] { return window->count(Events::kMouseButton) >= 2; }));
    auto release = window->of(Events::kMouseButton)[1];
    EXPECT_EQ(release.button.kind, tMouseButtonEvent::eRelease);
    // Reported in client coordinates, beyond the client size: 627 + 40 = 667.
    EXPECT_EQ(release.button.x, 627 + 40);
    EXPECT_EQ(release.button.y, 335 + 30);
    // The release outside the window still frees the capture.
    EXPECT_FALSE(impl->hasMouseCapture());
    // The moves outside came as captured moves.
    auto captured = window->of(Events::kMouseMoveCaptured);
    ASSERT_FALSE(captured.empty());
    EXPECT_EQ(captured.back().move.x, 627 + 40);
}

TEST_F(WindowTest, WheelTurnsSidewaysWhileShiftIsHeld) {
    openWindow();
    // X button 4 is one wheel step up, reported as +120 on the vertical wheel at the pointer's
    // client position.
    ASSERT_TRUE(xdotool(moveTo(200, 100) + " click 4"));
    ASSERT_TRUE(waitFor([&] { return window->has(Events::kMouseWheel); }));
    auto wheel = window->of(Events::kMouseWheel)[0].wheel;
    EXPECT_EQ(wheel.delta, 120);
    EXPECT_EQ(wheel.vertical, 1u);
    EXPECT_EQ(wheel.x, 200);
    EXPECT_EQ(wheel.y, 100);

    // Focus comes first, so the window receives the keyboard's Shift state.
    ASSERT_TRUE(focus());
    // Button 5 is a step down, giving −120; with Shift held the step is reported as horizontal.
    ASSERT_TRUE(xdotool("keydown shift click 5 keyup shift"));
    ASSERT_TRUE(waitFor([&] { return window->count(Events::kMouseWheel) >= 2; }));
    wheel = window->of(Events::kMouseWheel)[1].wheel;
    EXPECT_EQ(wheel.delta, -120);
    EXPECT_EQ(wheel.vertical, 0u);
    EXPECT_TRUE(wheel.modifiers & KeyTable::kShift);
}

TEST_F(WindowTest, KeysGiveTheirCodesWithModifierBits) {
    openWindow();
    ASSERT_TRUE(focus());
    struct Case {
        const char* keys;
        std::uint32_t code;
    };
    // Each case is an xdotool key name and the code expected in its key-down, modifier bits
    // included.
    const Case cases[] = {
        {"Escape", 1},
        {"Return", 5},
        {"Tab", 3},
        {"Left", 16},
        {"F1", 0x10001},
        {"F12", 0x1000C},
        {"a", 'A'},
        {"KP_1", KeyTable::kNumericPad | '1'},
        {"shift+a", 'A' | KeyTable::kShift},
        {"ctrl+a", 'A' | KeyTable::kControl},
        {"ctrl+shift+F1", 0x10001 | KeyTable::kControl | KeyTable::kShift},
    };
    for (const Case& c : cases) {
        // Cleared per case, so of() sees only this key's events.
        window->records.clear();
        ASSERT_TRUE(xdotool(std::string("key ") + c.keys));
        ASSERT_TRUE(waitFor([&] {
            // Masking to the low 24 bits matches the case's key-up whatever higher bits it
            // carries, so each case waits until its key is released.
            for (const tRecord& r : window->of(Events::kKeyUp))
                if ((r.key.keyCode & 0x00FFFFFF) == (c.code & 0x00FFFFFF))
                    return true;
            return false;
        })) << c.keys;
        auto down = window->of(Events::kKeyDown);
        std::string seen;
        for (const tRecord& r : down)
            seen += std::to_string(r.key.keyCode) + " ";
        // xdotool may switch Num Lock on for a numeric-pad key.
        std::erase_if(down, [](const tRecord& r) { return r.key.keyCode == 18; });
        // Exactly one key-down is left; seen lists every code received, for the failure message.
        ASSERT_EQ(down.size(), 1u) << c.keys << ": " << seen;
        EXPECT_EQ(down[0].key.keyCode, c.code)
            << c.keys << std::hex << " got 0x" << down[0].key.keyCode;
        // The key-down is marked as a first press.
        EXPECT_EQ(down[0].key.firstPress, 1u) << c.keys;
    }
    // The position code does not depend on the layout's character.
    window->records.clear();
    ASSERT_TRUE(xdotool("key a"));
    ASSERT_TRUE(waitFor([&] { return window->has(Events::kKeyUp); }));
    // scanKeyCode gives the key's position: 'A' for the key that types a.
    EXPECT_EQ(window->of(Events::kKeyDown)[0].key.scanKeyCode, std::uint32_t('A'));
}

TEST_F(WindowTest, FocusActivatesTheWindowAndTheApplication) {
    openWindow();
    ASSERT_TRUE(focus());
    EXPECT_TRUE(window->has(Events::kActivated));
    // The first focus activates the application exactly once.
    EXPECT_EQ(app->activations, (std::vector<std::uint32_t>{Events::kAppActivated}));
    // With focus on no window, both the application and the window lose activation and focus.
    x.focusNothing();
    ASSERT_TRUE(waitFor([&] { return app->activations.size() >= 2; }));
    EXPECT_EQ(app->activations[1], Events::kAppDeactivated);
    EXPECT_TRUE(window->has(Events::kFocusLost));
    EXPECT_TRUE(window->has(Events::kDeactivated));
}

TEST_F(WindowTest, ShiftChangesTheModifierState) {
    openWindow();
    ASSERT_TRUE(focus());
    // Shift+b brings two modifier changes: kShift on press, then no modifiers on release.
    ASSERT_TRUE(xdotool("key shift+b"));
    ASSERT_TRUE(waitFor([&] { return window->count(Events::kModifiersChanged) >= 2; }));
    auto changes = window->of(Events::kModifiersChanged);
    EXPECT_EQ(changes[0].value, KeyTable::kShift);
    EXPECT_EQ(changes[1].value, 0u);
}

TEST_F(WindowTest, TypedTextArrivesAsUtf8Characters) {
    openWindow();
    ASSERT_TRUE(focus());
    // A keyboard with é and ß on keys of their own (xdotool cannot type
    // characters that no key carries).
    ASSERT_TRUE(x.addKeys({0xE9 /* eacute */, 0xDF /* ssharp */}));
    // One character every 40 ms. Each poll rebuilds the text from all kCharacter records, so the
    // wait ends only when the whole string has arrived, including the multi-byte UTF-8 for é and
    // ß.
    ASSERT_TRUE(xdotool("type --delay 40 'Zéß 1'"));
    std::string typed;
    ASSERT_TRUE(waitFor([&] {
        typed.clear();
        for (const tRecord& r : window->of(Events::kCharacter))
            typed += r.text;
        return typed == "Zéß 1";
    })) << typed;
}

TEST_F(WindowTest, AcceleratorKeyBecomesTheApplicationsCommand) {
    // The mode is set to 1 for this test only and put back to 0 at its end.
    InteractionMode::set(1);
    // Ctrl+K is to become command 4242.
    app->accelerators().add('K' | KeyTable::kControl, 4242);
    openWindow();
    ASSERT_TRUE(focus());
    ASSERT_TRUE(xdotool("key ctrl+k"));
    ASSERT_TRUE(waitFor([&] { return window->has(Events::kCommand); }));
    EXPECT_EQ(window->of(Events::kCommand)[0].value, 4242u);
    // The accelerator consumes the key, so no key-down reaches the window.
    EXPECT_FALSE(window->has(Events::kKeyDown));
    InteractionMode::set(0);
}

TEST_F(WindowTest, PartialInvalidationPresentsOnlyItsRectangles) {
    std::uint32_t colour = kRed;
    openWindow();
    // The owner paints the whole back buffer, wherever the damage is.
    window->painter = [&](DeviceContext& dc) { dc.target()->fill(colour); };
    window->invalidate();
    // The first full invalidate leaves both the screen and the back buffer red.
    ASSERT_TRUE(waitFor([&] { return screenShowsBackBuffer(); }));

    // From now on every paint turns the whole back buffer green, so the screen shows green only
    // where a presented rectangle reached it.
    colour = kGreen;
    const Rect a{10, 10, 32, 32}, b{300, 100, 340, 150}, c{500, 300, 627, 335};
    Lumo::GP::Region damage;
    damage.addRect(b);
    damage.addRect(c);
    // The paint count before the invalidations, to count the paints they cause.
    const std::size_t paints = window->count(Events::kPaint);
    window->invalidate(a);
    window->invalidate(damage);
    ASSERT_TRUE(waitFor([&] { return window->count(Events::kPaint) > paints; }));
    // The three rectangles merge into one paint over their bounding box: left and top 10 come from
    // a, right 627 and bottom 335 from c.
    EXPECT_EQ(window->count(Events::kPaint), paints + 1); // one paint for all three
    EXPECT_EQ(window->paintRects.back(), (Rect{10, 10, 627, 335}));

    auto held = window->capture();
    auto shown = x.image(id);
    ASSERT_TRUE(held && shown);
    const Rect all{0, 0, 627, 335};
    // Inside each damaged rectangle the screen shows the new green.
    for (const Rect& r : {a, b, c})
        EXPECT_EQ(differingPixels(*shown, *held, r), 0);
    // a is 22 × 22, b is 40 × 50 and c is 127 × 35 pixels. Everything outside them is still red on
    // screen while the back buffer holds green, so every other pixel differs.
    const int damaged = 22 * 22 + 40 * 50 + 127 * 35;
    EXPECT_EQ(differingPixels(*shown, *held, all), 627 * 335 - damaged);
    EXPECT_EQ(shown->pixel(0, 0), kRed);
    EXPECT_EQ(shown->pixel(200, 200), kRed);
    EXPECT_EQ(held->pixel(200, 200), kGreen);

    // An expose shows the back buffer again without asking the owner.
    window->setVisible(false);
    window->setVisible(true);
    ASSERT_TRUE(waitFor([&] { return screenShowsBackBuffer(); }));
    // Still paints + 1: the expose was served from the held, now all-green back buffer.
    EXPECT_EQ(window->count(Events::kPaint), paints + 1);
}

TEST_F(WindowTest, IconComesFromTheProgramsIconResource) {
    openWindow();
    // setIcon needs an ICON resource of the given number, and 7 is not registered.
    EXPECT_FALSE(window->setIcon(7)); // no such resource
    Picture icon;
    icon.resize(16, 16);
    icon.fill(0xFF3366CC);
    const std::string path = ::testing::TempDir() + "window-icon.png";
    // A 16 × 16 single-colour PNG, whose file bytes are then registered as ICON resource 1.
    ASSERT_TRUE(PngWriter::writeFile(icon, path));
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> png((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
    Lumo::GP::BuiltinResources::registerResource("ICON", 1, {png.data(), png.size()});
    EXPECT_TRUE(window->setIcon(1));
    // The icon as announced to the window manager: width, height, then the pixel values.
    auto announced = x.icon(id);
    ASSERT_TRUE(announced);
    EXPECT_EQ((*announced)[0], 16u);
    EXPECT_EQ((*announced)[1], 16u);
    // Only the low 32 bits of the first pixel's value are compared.
    EXPECT_EQ((*announced)[2] & 0xFFFFFFFF, 0xFF3366CCu);
    // Removed so that later tests see no registered resource.
    Lumo::GP::BuiltinResources::clearRegistered();
}

TEST_F(WindowTest, CaptureIsWrittenAsPng) {
    openWindow();
    window->painter = [](DeviceContext& dc) { dc.target()->fill(kGreen); };
    window->invalidate();
    const std::string path = ::testing::TempDir() + "window-capture.png";
    // The capture is written as PNG and read back through Picture::load with its full width and
    // the green fill.
    ASSERT_TRUE(window->writeCapture(path));
    auto stream = Lumo::GP::FileStream::open(path, Lumo::GP::IStorage::eRead);
    ASSERT_TRUE(stream);
    Picture read;
    ASSERT_TRUE(read.load(*stream));
    EXPECT_EQ(read.width(), 627);
    EXPECT_EQ(read.pixel(300, 200), kGreen);
}

TEST_F(WindowTest, RelativeMouseInputReportsMotionBeyondTheWindow) {
    openWindow();
    // The pointer is inside the window before focusing, so a plain move is seen first.
    ASSERT_TRUE(xdotool(moveTo(300, 150)));
    ASSERT_TRUE(focus());
    ASSERT_TRUE(waitFor([&] { return window->has(Events::kMouseMove); }));
    // From here the window reports raw motion as kRawMouse events, which are not stopped at the
    // window's edges.
    window->impl()->startRelativeMouse();
    window->records.clear();
    // Far more than the window is wide: the pointer never stops at an edge.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(xdotool("mousemove_relative -- 100 0"));
    // Sums the value of every kRawMouse record: ten moves of 100 add up to 1000.
    float moved = 0;
    ASSERT_TRUE(waitFor([&] {
        moved = 0;
        for (const tRecord& r : window->records)
            if (r.type == Events::kRawMouse)
                moved += r.value;
        return moved >= 1000;
    })) << moved;
    // Moves carry the position plus the accumulated motion.
    auto moves = window->of(Events::kMouseMove);
    ASSERT_FALSE(moves.empty());
    // The last move's x is the starting 300 plus the accumulated 1000, or more.
    EXPECT_GE(moves.back().move.x, 300 + 1000);
    // Relative mode ends before TearDown destroys the window.
    window->impl()->stopRelativeMouse();
}

TEST_F(WindowTest, AnXErrorOnTheWindowsConnectionDoesNotEndTheProgram) {
    openWindow();
    XSetErrorHandler(nullptr); // Xlib's default: report and exit
    // Installs the window layer's handling of X errors on top of the default just set.
    DETAIL::NativeX11::keepRunningOnErrors();
    auto native = static_cast<DETAIL::WindowImplSDL*>(window->impl())->nativeX11();
    ASSERT_TRUE(native);
    XMapWindow(native->display, 0x1); // no such window: BadWindow
    // XSync waits for the server's answer, so the error is handled here rather than at some later
    // request.
    XSync(native->display, False);
    window->invalidate();
    // A second paint shows that the program and its event loop go on after the error.
    EXPECT_TRUE(waitFor([&] { return window->count(Events::kPaint) >= 2; }));
}

// As in a program that installed no handler: SDL's video puts its own on
// top, which passes errors on to Xlib's default.
TEST_F(WindowTest, AnXErrorAfterAPlainStartDoesNotEndTheProgram) {
    auto native = openWindowAfterAPlainStart();
    // The window layer was restarted with Xlib's default handler in place, so only SDL's handler
    // and the layer's own stand between the error and an exit.
    ASSERT_TRUE(native);
    XMapWindow(native->display, 0x1); // no such window: BadWindow
    XSync(native->display, False);
    window->invalidate();
    EXPECT_TRUE(waitFor([&] { return window->count(Events::kPaint) >= 2; }));
}

// SDL puts back the handler it found when its video ends, then closes its
// connections; errors still unread there (a wake-up sent to a window just
// destroyed) reach that handler.
TEST_F(WindowTest, AnXErrorReadWhileTheVideoEndsDoesNotEndTheProgram) {
    auto native = openWindowAfterAPlainStart();
    ASSERT_TRUE(native);
    // Window and application go first, so that only the layer's shutdown remains.
    window.reset();
    app.reset();
    XMapWindow(native->display, 0x1); // no such window: BadWindow, read on closing
    // XFlush sends the request without waiting for the reply, leaving the error unread until the
    // connection is closed.
    XFlush(native->display);
    Exit_UIA(); // would end the test program with Xlib's default handler
    // Started again so that TearDown's Exit_UIA has a running layer to end.
    ASSERT_TRUE(Init_UIA()) << SDL_GetError();
    app = std::make_unique<TestApp>();
}

TEST_F(WindowTest, OwnerLimitsTheSizeAndChoosesTheZoomSize) {
    window = std::make_unique<Recorder>();
    // The owner answers the size-limit and preferred-size queries; returning false leaves every
    // other event unanswered.
    window->answer = [](std::uint32_t type, void* data) {
        if (type == Events::kQuerySizeLimits) {
            auto* limits = static_cast<tSizeLimits*>(data);
            limits->given = tSizeLimits::kMinimumGiven | tSizeLimits::kMaximumGiven;
            limits->minWidth = 300;
            limits->minHeight = 200;
            limits->maxWidth = 800;
            limits->maxHeight = 600;
            return true;
        }
        if (type == Events::kQueryPreferredSize) {
            *static_cast<tPreferredSize*>(data) = {480, 270};
            return true;
        }
        return false;
    };
    Params p;
    p.flags = Params::kSizeGiven | Params::kClientSize;
    p.right = 400;
    p.bottom = 300;
    // 400 × 300 lies inside the 300 × 200 to 800 × 600 limits.
    ASSERT_TRUE(window->create(p)) << window->createError();
    window->setVisible(true);
    id = x11Window(*window);
    ASSERT_TRUE(waitFor([&] { return window->has(Events::kPaint); }));
    auto hints = x.sizeHints(id);
    // The limits reach the X server as the window's minimum and maximum size hints.
    ASSERT_TRUE(hints && hints->hasMin && hints->hasMax);
    EXPECT_EQ(std::make_pair(hints->minWidth, hints->minHeight), std::make_pair(300, 200));
    EXPECT_EQ(std::make_pair(hints->maxWidth, hints->maxHeight), std::make_pair(800, 600));

    EXPECT_FALSE(window->impl()->isAtPreferredSize());
    // zoom resizes the client area to the owner's 480 × 270 and sends kSizeChanged. The X window
    // only catches up later, so the test waits for it.
    window->impl()->zoom();
    EXPECT_EQ(window->clientSize(), (Lumo::GP::Point{480, 270}));
    EXPECT_TRUE(window->impl()->isAtPreferredSize());
    EXPECT_TRUE(window->has(Events::kSizeChanged));
    ASSERT_TRUE(waitFor([&] { return x.size(id) == std::pair<int, int>{480, 270}; }));
    // The back buffer has followed the new size.
    EXPECT_EQ(window->capture()->width(), 480);
}

TEST_F(WindowTest, LayeredWindowShowsTranslucentPixelsPremultiplied) {
    window = std::make_unique<Recorder>();
    Params p;
    p.flags = Params::kSizeGiven | Params::kClientSize;
    p.options = Params::kLayered | Params::kPopup;
    p.right = 100;
    p.bottom = 60;
    ASSERT_TRUE(window->create(p)) << window->createError();
    auto* impl = static_cast<DETAIL::WindowImplSDL*>(window->impl());
    // kLayered makes the window layered, and on X11 SDL gives it a shape.
    EXPECT_TRUE(impl->isLayered());
    EXPECT_TRUE(SDL_IsShapedWindow(impl->sdlWindow())); // X11 offers shapes
    Picture picture;
    picture.resize(100, 60);
    picture.fill(0x80FF0000); // half transparent red
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 50; ++x)
            picture.setPixel(x, y, 0); // nothing on the left: cut away
    window->setVisible(true);
    id = x11Window(*window);
    // The picture is uploaded after the window is shown and its X id is known.
    impl->uploadLayered(picture);
    // Without a compositor the desktop shows the colour weighted by its alpha.
    ASSERT_TRUE(waitFor([&] {
        auto shown = x.image(id);
        // Premultiplied red is 0xFF × 0x80 / 0xFF = 0x80, shown as the opaque 0xFF800000.
        return shown && shown->width() == 100 && shown->pixel(75, 30) == 0xFF800000;
    }));
    auto held = window->capture();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->pixel(75, 30), 0x80FF0000u); // the back buffer keeps straight alpha
    // Pixels cleared to 0 stay 0 in the back buffer.
    EXPECT_EQ(held->pixel(10, 30), 0u);
}

} // namespace
