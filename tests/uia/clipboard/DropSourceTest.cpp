// Drag detection from a window's mouse events.
#include "uia/clipboard/DropSource.h"
#include "uia/loop/EventTypes.h"
#include "uia/window/WindowEvents.h"

#include <gtest/gtest.h>

using namespace Lumo::UIA;

namespace {

class Detector : public DropSource {
public:
    bool mayStartDrag(const tMouseButtonEvent& press) override {
        // Records the press's x, so tests can see whether the source was asked at all.
        asked.push_back(press.x);
        return allow;
    }
    int press(int x, int y, std::uint32_t button = tMouseButtonEvent::eLeft,
              std::uint32_t kind = tMouseButtonEvent::ePress) {
        tMouseButtonEvent e{x, y, 0, button, kind};
        // The press goes through the public entry point, and its answer is the detector's
        // decision.
        return offerMouseEvent(Events::kMouseButton, &e);
    }
    int move(int x, int y, std::uint32_t type = Events::kMouseMoveCaptured) {
        tMouseMoveEvent e{x, y, 0};
        return offerMouseEvent(type, &e);
    }
    bool allow = true;
    std::vector<int> asked;
};

TEST(DropSourceTest, DistanceDelayButtonsAndLeavingDecide) {
    struct Case {
        const char* what;
        std::uint32_t delay;
        int dx, dy;
        int answer;
    };
    const Case cases[] = {
        {"not moved", 0, 0, 0, DropSource::eTracking},
        {"inside the circle", 0, 2, 1, DropSource::eTracking},
        {"on the circle's edge", 0, 1, 2, DropSource::eTracking},
        {"just outside", 0, 2, 2, DropSource::eStartDrag},
        {"far, but too early", 3'600'000, 50, 50, DropSource::eTracking},
    };
    for (const Case& c : cases) {
        Detector d;
        d.setDragDelay(c.delay);
        ASSERT_EQ(d.press(100, 100), DropSource::eTracking) << c.what;
        EXPECT_EQ(d.move(100 + c.dx, 100 + c.dy), c.answer) << c.what;
        // A started drag clears the press; the next move starts nothing.
        if (c.answer == DropSource::eStartDrag) {
            EXPECT_EQ(d.move(150, 150), DropSource::eNone) << c.what;
        }
    }

    Detector d;
    // A right button press or a left double-click starts no tracking, so the move that follows
    // gives eNone.
    EXPECT_EQ(d.press(0, 0, tMouseButtonEvent::eRight), DropSource::eNone);
    EXPECT_EQ(d.press(0, 0, tMouseButtonEvent::eLeft, tMouseButtonEvent::eDoubleClick),
              DropSource::eNone);
    EXPECT_EQ(d.move(40, 40), DropSource::eNone);
    d.press(0, 0);
    d.press(0, 0, tMouseButtonEvent::eLeft, tMouseButtonEvent::eRelease); // clears
    EXPECT_EQ(d.move(40, 40), DropSource::eNone);
    d.press(0, 0);
    // A release and a leave both clear the press. A plain move, not only a captured one, can start
    // a drag.
    EXPECT_EQ(d.move(40, 40, Events::kMouseLeave), DropSource::eNone); // clears
    EXPECT_EQ(d.move(40, 40), DropSource::eNone);
    d.press(0, 0);
    EXPECT_EQ(d.move(40, 40, Events::kMouseMove), DropSource::eStartDrag);

    d.allow = false;
    // A refusal from mayStartDrag gives eNone, but the source was asked. While dragging is
    // disabled, it is not asked at all.
    EXPECT_EQ(d.press(7, 0), DropSource::eNone);
    EXPECT_EQ(d.asked.back(), 7);
    d.allow = true;
    d.setDragEnabled(false);
    EXPECT_EQ(d.press(8, 0), DropSource::eNone);
    EXPECT_EQ(d.asked.back(), 7); // not asked while disabled
}

} // namespace
