// Event routing in a pane, fed with the window's event records: the order of
// a button's signals for a double click, keys to the focus and input widgets,
// the hover delay, wheel notches, the pane's timers, and the hand-off of
// mouse events to a widget's drag detection.
#include "support/WidgetTestSupport.h"

#include "lwl/Button.h"
#include "lwl/style/StyleNames.h"
#include "uia/loop/EventTypes.h"
#include "uia/window/WindowEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace Lumo::Lwl::Testing {
namespace {

namespace Events = UIA::Events;
using Mouse = UIA::tMouseButtonEvent;

// A button that writes what it signals into a log.
std::shared_ptr<Button> addButton(Widget& parent, const std::string& id,
                                  std::vector<std::string>& log) {
    auto button = std::make_shared<Button>();
    button->initialise(id);
    parent.addChild(button, id);
    // The flag in the signal data picks the entry, so the log can tell a press that comes from a
    // double click from a plain one.
    button->pressed.connect([&log](const Button::tSignalData* d, const GP::Point&) {
        log.push_back(d->doubleClick ? "pressed(double)" : "pressed");
    });
    button->clicked.connect([&log](const Button::tSignalData* d) {
        log.push_back(d->doubleClick ? "clicked(double)" : "clicked");
    });
    button->doubleClicked.connect([&log](const Button::tSignalData*) { log.push_back("double"); });
    button->released.connect([&log] { log.push_back("released"); });
    button->entered.connect([&log] { log.push_back("entered"); });
    button->exited.connect([&log] { log.push_back("exited"); });
    button->autoRepeat.connect([&log] { log.push_back("repeat"); });
    button->hoverHold.connect([&log] { log.push_back("hover"); });
    return button;
}

// Each test gets its own toolkit and a 300 by 200 tree whose root holds the logging button at 0,0
// to 100,30 with the bar named other below it. So 10,10 lies on the button and 10,40 on other.
// Each helper fills one window event record and dispatches it to the pane the way the window
// would.
class PaneEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The styles are loaded before the first update, which sizes the button to 100 by 30 and
        // other to a band 30 pixels high.
        loadStyles("Button { width: 100px; height: 30px; }\n"
                   "Bar#other { height: 30px; }\n"
                   "Bar#drag { height: 40px; }\n");
        button = addButton(*tree.root, "button", log);
        other = addBar(*tree.root, "other");
        tree.update();
        // Every coordinate in the tests rests on this geometry, so a layout change stops each test
        // here rather than in a later expectation.
        ASSERT_EQ(button->absoluteRect(), (GP::Rect{0, 0, 100, 30}));
    }
    // The same record type carries a press, a release and a double click, told apart by kind. The
    // button defaults to the left one.
    void mouse(std::uint32_t kind, std::int32_t x, std::int32_t y,
               std::uint32_t button = Mouse::eLeft) {
        Mouse e;
        e.x = x;
        e.y = y;
        e.button = button;
        e.kind = kind;
        tree.pane.dispatch(Events::kMouseButton, &e);
    }
    void move(std::int32_t x, std::int32_t y) {
        UIA::tMouseMoveEvent e;
        e.x = x;
        e.y = y;
        tree.pane.dispatch(Events::kMouseMove, &e);
    }
    // Returns whether the pane took the key, which several tests check directly.
    bool key(std::uint32_t keyCode) {
        UIA::tKeyEvent e;
        e.keyCode = keyCode;
        return tree.pane.dispatch(Events::kKeyDown, &e);
    }

    // Members are built in the order they are declared, so the toolkit exists before the tree is
    // made and is destroyed after it.
    ToolkitScope toolkit;
    tTestTree tree{{300, 200}};
    std::vector<std::string> log;
    std::shared_ptr<Button> button;
    std::shared_ptr<Bar> other;
};

TEST_F(PaneEventsTest, DoubleClickGivesPressReleaseClickPressPressClickRelease) {
    // The move makes the button the hover widget first, and the clear drops the entered entry that
    // this produces.
    move(10, 10);
    log.clear();
    mouse(Mouse::ePress, 10, 10);
    mouse(Mouse::eRelease, 10, 10);
    // The window reports the second press of a double click as its own kind, with no plain press
    // before it. The button answers with a plain pressed and then one flagged double, so a handler
    // that counts presses sees two.
    mouse(Mouse::eDoubleClick, 10, 10);
    mouse(Mouse::eRelease, 10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"pressed", "released", "clicked", "pressed",
                                             "pressed(double)", "clicked(double)", "released"}));
    log.clear();
    // With the double-click signal on, doubleClicked takes the place of the flagged clicked, as
    // the second expected log shows.
    button->setDoubleClickSignal(true);
    mouse(Mouse::eDoubleClick, 10, 10);
    mouse(Mouse::eRelease, 10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"pressed", "pressed(double)", "double", "released"}));
}

TEST_F(PaneEventsTest, DownAndOverStatesFollowThePointerAndTheButton) {
    // Style states form a bit mask indexed by the StyleNames values. Masking with down and over
    // keeps any other state out of the comparisons.
    const std::uint32_t down = 1u << StyleNames::eDown, over = 1u << StyleNames::eOver;
    move(10, 10);
    EXPECT_EQ(button->styleStates() & (down | over), over);
    // A left press adds down to over and makes the button both the focus widget and the input
    // widget.
    mouse(Mouse::ePress, 10, 10);
    EXPECT_EQ(button->styleStates() & (down | over), down | over);
    EXPECT_EQ(tree.pane.focusWidget(), button.get());
    EXPECT_EQ(tree.pane.inputWidget(), button.get());
    mouse(Mouse::eRelease, 10, 10);
    EXPECT_EQ(button->styleStates() & (down | over), over);
    // 10,40 lies on other, so the button loses over and the pane's hover moves there.
    move(10, 40);
    EXPECT_EQ(button->styleStates() & (down | over), 0u);
    EXPECT_EQ(tree.pane.hoverWidget(), other.get());
}

TEST_F(PaneEventsTest, ReturnIsTakenInEveryKeyModeAndClicksInKeyModeOne) {
    // Modifier and keypad bits sit above the key in the code, so Return with shift and keypad
    // still counts as Return at the call below.
    constexpr std::uint32_t kReturn = 5, kShift = 0x10000000, kNumPad = 0x00800000;
    // Without this flag the focus widget is not offered keys.
    button->setFlag(Widget::kTakesFocusKeys, true);
    tree.pane.setFocusWidget(button.get());
    EXPECT_FALSE(key(kReturn)) << "the pane is not active";
    tree.pane.setActive(true);
    EXPECT_TRUE(key(kReturn));
    // In the default key mode Return is taken, and dispatch reports it, yet no signal fires.
    EXPECT_TRUE(log.empty()) << "key mode 0 emits nothing";
    EXPECT_FALSE(key('A'));

    // eKeyClicks turns Return into one clicked signal, and eKeyDoubleClicks turns it into
    // doubleClicked.
    button->setKeyMode(Button::eKeyClicks);
    EXPECT_TRUE(key(kReturn | kShift | kNumPad));
    EXPECT_EQ(log, (std::vector<std::string>{"clicked"}));
    button->setKeyMode(Button::eKeyDoubleClicks);
    EXPECT_TRUE(key(kReturn));
    EXPECT_EQ(log.back(), "double");

    // A disabled widget is skipped and its parent asked.
    button->setEnabled(false);
    tree.update();
    log.clear();
    // The root above the disabled button does not take Return, so dispatch reports false and
    // nothing is logged.
    EXPECT_FALSE(key(kReturn));
    EXPECT_TRUE(log.empty());
}

TEST_F(PaneEventsTest, KeysGoToTheInputWidgetFirst) {
    struct KeyBar : Bar {
        // The comma operator counts the key and then reports it as taken.
        bool onKey(std::uint32_t, const void*) override { return ++keys, true; }
        int keys = 0;
    };
    auto input = std::make_shared<KeyBar>();
    input->initialise(Bar::eTopToBottom);
    tree.root->addChild(input, "input");
    tree.update();
    tree.pane.setInputWidget(input.get());
    // Setting the input widget alone routes nothing to it, and no focus widget is set either, so
    // the key goes untaken.
    EXPECT_FALSE(key(5)) << "without the input flag the widget is not asked";
    input->setFlag(Widget::kTakesInputKeys, true);
    EXPECT_TRUE(key(5));
    EXPECT_EQ(input->keys, 1);
}

TEST_F(PaneEventsTest, AutoRepeatComesAtTheFifthTickAfterThePressThenAtEveryTick) {
    move(10, 10);
    mouse(Mouse::ePress, 10, 10);
    log.clear();
    int ticks = 0;
    std::vector<int> at;
    // ticks is set before each tick, so this extra handler records the tick at which each repeat
    // fires. The log's own handler stays connected beside it.
    button->autoRepeat.connect([&] { at.push_back(ticks); });
    for (ticks = 1; ticks <= 8; ++ticks)
        tree.pane.tick();
    // Nothing comes for four ticks after the press, then one repeat per tick from the fifth on.
    EXPECT_EQ(at, (std::vector<int>{5, 6, 7, 8}));
    mouse(Mouse::eRelease, 10, 10);
    at.clear();
    for (int i = 0; i < 5; ++i)
        tree.pane.tick();
    EXPECT_TRUE(at.empty()) << "the release ends the repeat";
}

TEST_F(PaneEventsTest, HoverDelayFiresAfterItsTicksOrAtThePress) {
    // A delay of 3 fires hoverHold at the third tick after the pointer enters.
    button->setHoverDelay(3);
    move(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"entered"}));
    tree.pane.tick();
    tree.pane.tick();
    tree.pane.tick();
    EXPECT_EQ(log.back(), "hover");

    move(10, 40); // leaving cancels a pending hover
    move(10, 10);
    log.clear();
    // A press before the delay runs out fires the pending hover at once, ahead of pressed.
    mouse(Mouse::ePress, 10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"hover", "pressed"}));
}

TEST_F(PaneEventsTest, HiddenWidgetsKeepTheirTimerCountUntilShown) {
    struct TimerBar : Bar {
        void onTimer() override { ++timers; }
        int timers = 0;
    };
    auto timed = std::make_shared<TimerBar>();
    timed->initialise(Bar::eTopToBottom);
    timed->setTimer(3); // outside the pane: kept until attached
    tree.root->addChild(timed, "timed");
    // The count stays 3 until the first tick after the update, becomes 2, and holds at 2 through
    // two hidden ticks. Once shown it goes to 1 and then 0, and onTimer runs only at the tick that
    // reaches 0.
    EXPECT_EQ(timed->timerCount(), 3);
    tree.update();
    tree.pane.tick();
    EXPECT_EQ(timed->timerCount(), 2);
    timed->setVisible(false);
    tree.update();
    tree.pane.tick();
    tree.pane.tick();
    EXPECT_EQ(timed->timerCount(), 2);
    timed->setVisible(true);
    tree.update();
    tree.pane.tick();
    EXPECT_EQ(timed->timers, 0);
    tree.pane.tick();
    EXPECT_EQ(timed->timers, 1);
    EXPECT_EQ(timed->timerCount(), 0);

    // Hiding the parent holds the child's count too.
    auto parent = addBar(*tree.root, "parent");
    auto child = std::make_shared<TimerBar>();
    child->initialise(Bar::eTopToBottom);
    parent->addChild(child, "child");
    tree.update();
    child->setTimer(2);
    parent->setVisible(false);
    tree.update();
    tree.pane.tick();
    tree.pane.tick();
    // The child is visible itself, yet its hidden parent holds its count at 2 through two ticks.
    // Once shown, two ticks bring the count to 0 with one onTimer call.
    EXPECT_EQ(child->timerCount(), 2);
    parent->setVisible(true);
    tree.update();
    tree.pane.tick();
    tree.pane.tick();
    EXPECT_EQ(child->timers, 1);

    timed->setTimer(1); // runs at the next tick
    tree.pane.tick();
    EXPECT_EQ(timed->timers, 2);
    timed->setTimer(2);
    timed->setTimer(0); // cancelled
    tree.pane.tick();
    tree.pane.tick();
    EXPECT_EQ(timed->timers, 2);
}

TEST_F(PaneEventsTest, WheelNotchesGoToTheParentThroughTheBaseClass) {
    struct WheelBar : Bar {
        void onWheel(const UIA::MouseEventData& data, int axis) override {
            // Horizontal values are scaled by 100 so one vector can tell the axes apart: -2
            // horizontal notches become -200.
            notches.push_back(axis == 0 ? data.notches : 100 * data.notches);
        }
        std::vector<std::int32_t> notches;
    };
    auto wheel = std::make_shared<WheelBar>();
    wheel->initialise(Bar::eTopToBottom);
    tree.root->addChild(wheel, "wheel");
    // The events are aimed at inner, a plain bar, and reach wheel above it.
    auto inner = addBar(*wheel, "inner");
    tree.update();
    const GP::Point at{inner->absolutePosition().x + 1, inner->absolutePosition().y + 1};
    auto roll = [&](std::int32_t delta, std::uint32_t vertical = 1) {
        UIA::tWheelEvent e;
        e.x = at.x;
        e.y = at.y;
        e.delta = delta;
        e.vertical = vertical;
        tree.pane.dispatch(Events::kMouseWheel, &e);
    };
    roll(-120);   // one notch down
    roll(60);     // half a notch up: kept
    roll(60);     // the other half: one notch up
    roll(-180);   // one and a half down: one now
    roll(-60);    // and the remaining half with this one
    roll(240, 0); // horizontal
    // Each 120 of delta is one notch with the sign turned: -120 gives 1, and 240 horizontally
    // gives -2, stored as -200. A remainder under 120 carries to the next event, so 60 then 60
    // gives one -1, and -180 then -60 gives 1 twice.
    EXPECT_EQ(wheel->notches, (std::vector<std::int32_t>{1, -1, 1, 1, -200}));
}

TEST_F(PaneEventsTest, DestroyingAWidgetFromItsOwnClickLeavesThePaneConsistent) {
    // The handler removes the button from the tree and drops the fixture's reference during its
    // own click, so the widget is gone before the release is fully handled.
    button->clicked.connect([&](const Button::tSignalData*) {
        tree.root->removeChild(*button);
        button.reset();
    });
    move(10, 10);
    mouse(Mouse::ePress, 10, 10);
    mouse(Mouse::eRelease, 10, 10);
    EXPECT_EQ(button, nullptr);
    EXPECT_EQ(tree.pane.hoverWidget(), nullptr);
    EXPECT_EQ(tree.pane.pressedWidget(), nullptr);
    EXPECT_EQ(tree.pane.focusWidget(), nullptr);
    // After the next layout other moves up to the top, so the same point now hovers it.
    tree.update();
    move(10, 10);
    EXPECT_EQ(tree.pane.hoverWidget(), other.get());
}

// --- Drags started from a widget -----------------------------------------------

// A bar that may be dragged from any left press. It writes its mouse events
// ("code@x,y") and the start of its drag into a log; its drag runs
// duringDrag, as a real drag runs the program's loop until the release.
struct DraggableBar : Bar {
    // Says yes for every press, so whether a drag starts depends only on how far the pointer moves
    // afterwards.
    bool mayStartDrag(const UIA::tMouseButtonEvent&) override { return true; }
    // Logs the code and the point, which is relative to the bar: a press at 20,70 on a bar
    // starting at y 60 logs 20,10. Each event is reported as handled.
    bool onMouseEvent(std::uint32_t code, const UIA::MouseEventData& data) override {
        log.push_back(std::to_string(code) + "@" + std::to_string(data.point.x) + "," +
                      std::to_string(data.point.y));
        return true;
    }
    void startDrag(GP::Point press) override {
        // The start and end entries bracket duringDrag, so a test sees what ran in between.
        log.push_back("drag from " + std::to_string(press.x) + "," + std::to_string(press.y));
        if (duringDrag)
            duringDrag();
        log.push_back("drag over");
    }
    std::vector<std::string> log;
    std::function<void()> duringDrag;
};

// Adds the draggable bar under other, so across the pane's full width the button fills y 0 to 30,
// other 30 to 60 and this bar 60 to 100.
class PaneDragStartTest : public PaneEventsTest {
protected:
    void SetUp() override {
        PaneEventsTest::SetUp();
        drag = std::make_shared<DraggableBar>();
        drag->initialise(Bar::eTopToBottom);
        tree.root->addChild(drag, "drag");
        tree.update();
        ASSERT_EQ(drag->absoluteRect(), (GP::Rect{0, 60, 300, 100}));
    }
    // Moves made while the window holds the mouse capture arrive as their own event type.
    void capturedMove(std::int32_t x, std::int32_t y) {
        UIA::tMouseMoveEvent e;
        e.x = x;
        e.y = y;
        tree.pane.dispatch(Events::kMouseMoveCaptured, &e);
    }
    // What the window reports when a drag has taken the release.
    void captureLost() { tree.pane.dispatch(Events::kCaptureLost, nullptr); }

    std::shared_ptr<DraggableBar> drag;
};

TEST_F(PaneDragStartTest, AMoveFarFromThePressStartsTheDragInsteadOfReachingTheWidget) {
    bool pressedDuringDrag = false;
    // Ends the capture from inside the drag, as the window would, and checks that the press still
    // stands at that moment.
    drag->duringDrag = [&] {
        captureLost();
        pressedDuringDrag = tree.pane.pressedWidget() == drag.get();
    };
    move(20, 70);
    mouse(Mouse::ePress, 20, 70);
    capturedMove(21, 71); // 1² + 1² is a shaky click
    // 3² + 3² = 18 is far enough from the press, so this move starts the drag from the press point
    // 20,10 instead of reaching the widget.
    capturedMove(23, 73);
    // Before the drag, the move logs two codes, the press one and the shaky move one. After the
    // drag the widget gets one more event at the last move's point, 23,13.
    EXPECT_EQ(drag->log,
              (std::vector<std::string>{"1004@20,10", "1002@20,10", "100002@20,10", "100026@21,11",
                                        "drag from 20,10", "drag over", "100008@23,13"}))
        << "the drag's move does not reach the widget; the release comes once the drag is over, "
           "with no click";
    EXPECT_TRUE(pressedDuringDrag) << "the press lasts while the drag runs";
    // Once the drag is over, the pane holds no pressed widget and no held button.
    EXPECT_EQ(tree.pane.pressedWidget(), nullptr);
    EXPECT_FALSE(tree.pane.isButtonHeld());

    // The press is spent: moving on is a plain move, and a late release from
    // the window reaches nobody.
    drag->log.clear();
    move(40, 80);
    mouse(Mouse::eRelease, 40, 80);
    EXPECT_EQ(drag->log, (std::vector<std::string>{"1002@40,20"}));
}

TEST_F(PaneDragStartTest, AWidgetRemovedWhileItsDragRunsIsLetGoOf) {
    // A weak pointer watches the bar without keeping it alive, so its expiry shows the pane kept
    // no owning reference once the tree and the fixture let go.
    std::weak_ptr<DraggableBar> watched = drag;
    drag->duringDrag = [&] {
        tree.root->removeChild(*drag);
        drag.reset();
        captureLost();
    };
    move(20, 70);
    mouse(Mouse::ePress, 20, 70);
    capturedMove(40, 90);
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(tree.pane.pressedWidget(), nullptr);
    EXPECT_EQ(tree.pane.hoverWidget(), nullptr);
    tree.update();
    move(20, 70);
    // With the bar gone, 20,70 lies below the button and other, on the root.
    EXPECT_EQ(tree.pane.hoverWidget(), tree.root.get());
}

TEST_F(PaneDragStartTest, CaptureLostWithoutADragReleasesTheHeldButton) {
    // The window lost the mouse while a button was held on it: the button's
    // press ends without a click, and its auto-repeat with it.
    move(10, 10);
    mouse(Mouse::ePress, 10, 10);
    log.clear();
    // Losing the capture with no drag running ends the press: released is logged and clicked is
    // not.
    captureLost();
    EXPECT_EQ(log, (std::vector<std::string>{"released"}));
    EXPECT_EQ(tree.pane.pressedWidget(), nullptr);
    EXPECT_EQ(button->styleStates() & (1u << StyleNames::eDown), 0u);
    // Eight ticks pass the fifth, the tick at which a held press starts repeating.
    for (int i = 0; i < 8; ++i)
        tree.pane.tick();
    EXPECT_EQ(log, (std::vector<std::string>{"released"})) << "no auto-repeat";

    // A widget that may be dragged forgets the press: no later move drags.
    move(20, 70);
    mouse(Mouse::ePress, 20, 70);
    captureLost();
    // A move this far would start a drag if the press had survived, and the bar logs none.
    move(40, 90);
    EXPECT_EQ(std::count(drag->log.begin(), drag->log.end(), "drag from 20,10"), 0);
}

} // namespace
} // namespace Lumo::Lwl::Testing
