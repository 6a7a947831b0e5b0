// The drag-and-drop event protocol between the window layer and event
// targets, the toolkit's drop handlers and the delegate, on windows of SDL's
// dummy video driver (no drag protocol of a desktop underneath: the drop
// target is driven directly).
#include "uia/application/Application.h"
#include "uia/application/Init_UIA.h"
#include "uia/clipboard/DirectDataObject.h"
#include "uia/clipboard/DragDropEventTarget.h"
#include "uia/clipboard/DropTarget.h"
#include "uia/clipboard/IDragDropDelegate.h"
#include "uia/clipboard/InternalClipBoardFormat.h"
#include "uia/clipboard/NOPDragDropDelegate.h"
#include "uia/clipboard/TextClipBoardFormat.h"
#include "uia/loop/EventTypes.h"
#include "uia/window/StandaloneWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Lumo::UIA;
using DETAIL::DirectDataObject;
using DETAIL::DropTarget;

namespace {

using Log = std::vector<std::string>;

// A drop target that writes down its events and notifications; its one
// handler takes a drag with the effect `effect` while x < limit.
class Recorder : public DragDropEventTarget {
public:
    // The handler reads effect, limit and listeners when each drag-over arrives, not at
    // construction, so tests can change them afterwards. The default limit of 1000 accepts every
    // position used here.
    Recorder(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {
        tDropHandler handler;
        handler.accepts = [this](tDragOverEvent& over) {
            if (over.x >= limit)
                return false;
            over.effect = effect;
            over.listeners = listeners;
            return true;
        };
        handler.drop = [this](tDropEvent& drop) {
            // The text is read through the current delegate from the dropped data. A data object
            // without text is logged as "-".
            auto text = IDragDropDelegate::current().text(*drop.data);
            m_log.push_back(m_name + " drops " + std::to_string(drop.effect) + " " +
                            text.value_or("-"));
        };
        handler.leave = [this] { m_log.push_back(m_name + " leave action"); };
        addDropHandler(handler);
    }
    bool handleEvent(std::uint32_t type, void* data) override {
        m_log.push_back(m_name + " event " + std::to_string(type));
        // The event is logged first, then passed on to the base class, which runs the drop
        // handler.
        return DragDropEventTarget::handleEvent(type, data);
    }
    void onNotification(int code, void* data) override {
        // Listeners log here, which shows which events they were told about as opposed to sent.
        m_log.push_back(m_name + " told " + std::to_string(code));
        DragDropEventTarget::onNotification(code, data);
    }
    void onDragSourceDone(std::uint32_t outcome) override {
        // Logs the outcome a drag source receives, as in the drag-start tests.
        m_log.push_back(m_name + " outcome " + std::to_string(outcome));
    }
    std::uint32_t effect = DropEffect::kCopy;
    int limit = 1000;
    std::vector<EventTarget*> listeners;

private:
    std::string m_name;
    Log& m_log;
};

// A window that offers every drag-over to its content, as the toolkit's
// pane does.
class Window : public StandaloneWindow {
public:
    bool handleEvent(std::uint32_t type, void* data) override {
        // Only drag-overs are forwarded to content; every other type goes to StandaloneWindow.
        if (type == Events::kDragOver && content)
            return content->sendEvent(type, data);
        return StandaloneWindow::handleEvent(type, data);
    }
    EventTarget* content = nullptr;
};

class DragDropProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Init_UIA());
        app = std::make_unique<Application>();
        WindowCreateParams p;
        // Both windows are drop targets, but only `window` gets content; `other` serves as the
        // wrong window for internal items.
        p.options = WindowCreateParams::kDropTarget;
        ASSERT_TRUE(window.create(p)) << window.createError();
        ASSERT_TRUE(other.create(p)) << other.createError();
        window.content = &content;
    }
    void TearDown() override {
        // Windows are destroyed before the Application and the library are shut down.
        window.destroy();
        other.destroy();
        app.reset();
        Exit_UIA();
    }
    static std::shared_ptr<DataObject> text(const char* utf8) {
        TextClipBoardFormat format(utf8);
        return DirectDataObject::create({&format});
    }

    std::unique_ptr<Application> app;
    Log log;
    // Declared after log because it holds a reference to it: members are constructed in
    // declaration order.
    Recorder content{"content", log};
    Window window, other;
};

TEST_F(DragDropProtocolTest, DropReachesTheAcceptingTargetThenItLeaves) {
    DropTarget target(*window.impl());
    // Copy and move are both allowed; the handler picks copy.
    EXPECT_EQ(target.dragEnter(text("hi"), {10, 10}, 0, DropEffect::kCopy | DropEffect::kMove),
              DropEffect::kCopy);
    EXPECT_EQ(target.dragOver({20, 10}, 0, DropEffect::kCopy), DropEffect::kCopy);
    // The drop carries new data, and the log shows "dropped", not "hi": the drop handler reads the
    // data passed to drop().
    EXPECT_EQ(target.drop(text("dropped"), {20, 10}, 0), DropEffect::kCopy);
    EXPECT_EQ(log, (Log{"content event 1300", "content event 1300", "content event 1301",
                        "content drops 1 dropped", "content event 1303", "content leave action"}));
    // After the drop, the leave action has run and the target no longer counts as dragging.
    EXPECT_FALSE(target.isDragging());
}

TEST_F(DragDropProtocolTest, AcceptingWithoutAnEffectGetsNoDrop) {
    // Accepting with no effect makes both enter and drop return 0. The log then holds no drop,
    // only the leave.
    content.effect = DropEffect::kNone;
    DropTarget target(*window.impl());
    EXPECT_EQ(target.dragEnter(text("hi"), {10, 10}, 0, DropEffect::kCopy), 0u);
    EXPECT_EQ(target.drop(text("hi"), {10, 10}, 0), 0u);
    EXPECT_EQ(log, (Log{"content event 1300", "content event 1303", "content leave action"}));
}

TEST_F(DragDropProtocolTest, MovingOffTheTargetOrLeavingEndsItsPart) {
    content.limit = 50;
    DropTarget target(*window.impl());
    target.dragEnter(text("hi"), {10, 10}, 0, DropEffect::kCopy);
    // With the limit at 50, x = 60 is refused and the drag-over answers 0.
    EXPECT_EQ(target.dragOver({60, 10}, 0, DropEffect::kCopy), 0u); // nobody takes it here
    target.dragLeave();
    EXPECT_EQ(log, (Log{"content event 1300", "content event 1300", "content event 1303",
                        "content leave action"}));
    log.clear();
    // The second run shows that a leave right after enter also ends the target's part with its
    // leave action.
    target.dragEnter(text("hi"), {10, 10}, 0, DropEffect::kCopy);
    target.dragLeave();
    EXPECT_EQ(log, (Log{"content event 1300", "content event 1303", "content leave action"}));
}

TEST_F(DragDropProtocolTest, ListenersHearTheLaterEvents) {
    Recorder listener("listener", log);
    content.listeners = {&listener};
    DropTarget target(*window.impl());
    target.dragEnter(text("hi"), {10, 10}, 0, DropEffect::kCopy);
    target.dragOver({11, 10}, 0, DropEffect::kCopy);
    target.drop(text("hi"), {11, 10}, 0);
    // The listener is told only from the second drag-over on: the event that named it is not
    // repeated to it.
    EXPECT_EQ(log, (Log{"content event 1300", "content event 1300", "listener told 1300",
                        "content event 1301", "content drops 1 hi", "listener told 1301",
                        "content event 1303", "content leave action", "listener told 1303"}));
}

TEST_F(DragDropProtocolTest, ScrollAloneHandsTheDragToTheFirstListener) {
    Recorder listener("listener", log);
    // The content answers handled without naming itself: only scrolling.
    class Scroller : public EventTarget {
    public:
        // Accepts every drag-over with only the scroll effect and names a listener, not itself.
        // The window therefore hands the drag to that listener, which is told of the last event.
        bool handleEvent(std::uint32_t type, void* data) override {
            if (type != Events::kDragOver)
                return false;
            auto& over = *static_cast<tDragOverEvent*>(data);
            over.effect = DropEffect::kScroll;
            over.listeners = {listener};
            return true;
        }
        EventTarget* listener = nullptr;
    } scroller;
    scroller.listener = &listener;
    window.content = &scroller;
    DropTarget target(*window.impl());
    EXPECT_EQ(target.dragEnter(text("hi"), {10, 10}, 0, DropEffect::kCopy), DropEffect::kScroll);
    // Scroll alone counts as accepted without an effect, so the drop gets 0 and no drop is logged.
    EXPECT_EQ(target.drop(text("hi"), {10, 10}, 0), 0u); // accepted with no effect: no drop
    EXPECT_EQ(log, (Log{"listener event 1303", "listener told 1303"}));
}

TEST_F(DragDropProtocolTest, AnInternalItemIsOfferedOnlyToItsOwnWindow) {
    // A typed handler takes the program's own item; the generic one is not
    // asked then.
    const std::uint32_t type = IDragDropDelegate::current().typeNumber("test.card");
    EXPECT_EQ(IDragDropDelegate::current().typeNumber("test.card"), type);
    EXPECT_EQ(IDragDropDelegate::current().typeNumber("test.other"), type + 1);
    DragDropEventTarget::tTypedDropHandler typed;
    typed.type = type;
    // Once this typed handler accepts, the Recorder's generic handler is not asked: the log shows
    // no accept from it.
    typed.accepts = [&](DragItem& item, tDragOverEvent& over) {
        log.push_back("typed accepts " + std::to_string(item.type()));
        over.effect = DropEffect::kMove;
        return true;
    };
    content.addTypedDropHandler(typed);

    // The drag cannot run without a desktop, but the program keeps its item.
    int completions = 0;
    Recorder outcome("source", log);
    auto item = std::make_shared<DragItem>(type);
    // Without a desktop drag protocol the drag cannot run. The completion runs exactly once, and
    // the source is sent one event and an outcome, while the item is kept.
    IDragDropDelegate::current().startItemDrag(
        item, DropEffect::kMove, &window, std::nullopt, [&] { ++completions; }, &outcome);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(log, (Log{"source event 1304", "source outcome 64"}));
    log.clear();

    InternalClipBoardFormat internal(item.get(), &window);
    auto data = DirectDataObject::create({&internal});
    DropTarget elsewhere(*other.impl());
    // The item names `window`, so the other window refuses it before any event reaches its
    // content.
    EXPECT_EQ(elsewhere.dragEnter(data, {10, 10}, 0, DropEffect::kMove), 0u);
    EXPECT_TRUE(log.empty()); // refused before any event
    DropTarget home(*window.impl());
    EXPECT_EQ(home.dragEnter(data, {10, 10}, 0, DropEffect::kMove), DropEffect::kMove);
    EXPECT_EQ(log, (Log{"content event 1300", "typed accepts " + std::to_string(type)}));
    home.dragLeave();

    // Addresses that do not name the kept item give no item.
    IDragDropDelegate& d = IDragDropDelegate::current();
    DragData named(data);
    // The data names the kept item, so it is found by any type and by its own type, but not under
    // another type.
    EXPECT_EQ(d.anyInternalItem(named), item);
    EXPECT_EQ(d.internalItem(named, type), item);
    EXPECT_FALSE(d.hasInternalItem(named, type + 1));
    // Same type, same window, but not the kept object: a pointer that is not the kept one gives no
    // item.
    auto forged = std::make_shared<DragItem>(type);
    InternalClipBoardFormat forgedFormat(forged.get(), &window);
    EXPECT_EQ(d.anyInternalItem(DragData(DirectDataObject::create({&forgedFormat}))), nullptr);
}

TEST_F(DragDropProtocolTest, DragsThatCannotRunReportCancelledAndCompleteOnce) {
    Recorder outcome("source", log);
    int completions = 0;
    TextClipBoardFormat data("x");
    // A data drag that cannot run behaves like the item drag above: one completion, one event and
    // one outcome.
    IDragDropDelegate::current().startDataDrag(
        DirectDataObject::create({&data}), DropEffect::kCopy, &window, std::nullopt,
        [&] { ++completions; }, &outcome);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(log, (Log{"source event 1304", "source outcome 64"}));
}

TEST_F(DragDropProtocolTest, ATargetThatGoesAwayIsNotToldAnyMore) {
    DropTarget target(*window.impl());
    {
        // The target that accepted the enter is destroyed while the drag is still active.
        Recorder shortLived("gone", log);
        window.content = &shortLived;
        target.dragEnter(text("hi"), {10, 10}, 0, DropEffect::kCopy);
    }
    window.content = nullptr;
    // The drop finds no live target, so it answers 0, and the destroyed target logs nothing beyond
    // its enter.
    EXPECT_EQ(target.drop(text("hi"), {10, 10}, 0), 0u); // no target left to tell
    EXPECT_EQ(log, (Log{"gone event 1300"}));
}

// There is no fixture, so no Application exists and the current delegate is the NOP one. It offers
// no text, numbers every type 0 and never runs a completion.
TEST(DragDropDelegateTest, WithoutAnApplicationNothingIsReadOrStarted) {
    IDragDropDelegate& d = IDragDropDelegate::current();
    EXPECT_NE(dynamic_cast<NOPDragDropDelegate*>(&d), nullptr);
    TextClipBoardFormat text("x");
    DragData data(DirectDataObject::create({&text}));
    EXPECT_FALSE(d.offersText(data));
    EXPECT_FALSE(d.text(data));
    EXPECT_EQ(d.typeNumber("anything"), 0u);
    bool ran = false;
    d.startTextDrag("x", DropEffect::kCopy, std::nullopt, [&] { ran = true; });
    EXPECT_FALSE(ran);
}

} // namespace
