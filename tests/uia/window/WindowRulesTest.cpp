// The window layer's rules that need no display: placement on monitors, the
// scales, device contexts, accelerators, menus, and what creating a window
// without a display does.
#include "uia/application/AcceleratorManagerImplMap.h"
#include "uia/application/Init_UIA.h"
#include "uia/loop/EventTypes.h"
#include "uia/picture/Picture.h"
#include "uia/window/DeviceContextImpl.h"
#include "uia/window/HMenu.h"
#include "uia/window/PictureDC.h"
#include "uia/window/StandaloneWindow.h"
#include "uia/window/WindowEvents.h"
#include "uia/window/WindowPlacement.h"
#include "uia/window/WindowScale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace Lumo::UIA;
using Lumo::GP::Point;
using Lumo::GP::Rect;

namespace {

// The cases keep x so that 250 pixels of the width stay on the nearest monitor, and keep y between
// 0 and 50 above the bottom. For example, with width 627 on a 1280-wide monitor, x 2000 becomes
// 1280 − 250 = 1030 and x −700 becomes 250 − 627 = −377.
TEST(WindowPlacementTest, KeepsAReachablePartOfTheWindowOnAMonitor) {
    const std::vector<Rect> one{{0, 0, 1280, 1024}};
    const std::vector<Rect> two{{0, 0, 1280, 1024}, {1280, 0, 2560, 1024}};
    struct Case {
        Point at;
        int width;
        const std::vector<Rect>* monitors;
        Point expected;
    } cases[] = {
        {{100, 100}, 627, &one, {100, 100}},      // fully inside
        {{2000, 100}, 627, &one, {1030, 100}},    // right of all monitors: 250 pixels show
        {{-700, 100}, 627, &one, {-377, 100}},    // left: 250 pixels show
        {{100, -20}, 627, &one, {100, 0}},        // above the top
        {{100, 1000}, 627, &one, {100, 974}},     // 50 pixels show at the bottom
        {{1100, 100}, 100, &one, {1030, 100}},    // narrow windows count as 250 wide
        {{2000, 100}, 627, &two, {2000, 100}},    // on the second monitor
        {{3000, 100}, 627, &two, {2310, 100}},    // the nearer monitor's correction
        {{3000, 100}, 627, nullptr, {3000, 100}}, // no monitors known
    };
    const std::vector<Rect> none;
    for (const Case& c : cases) {
        // An empty list stands for no known monitors and leaves the point unchanged.
        Point got = WindowPlacement::keepOnMonitor(c.at, c.width, c.monitors ? *c.monitors : none);
        EXPECT_EQ(got, c.expected) << c.at.x << "," << c.at.y << " → " << got.x << "," << got.y;
    }
}

TEST(WindowScaleTest, DeviceAndBackBufferScalesFollowTheDpiAndIntegerScaling) {
    struct Case {
        float dpi;
        bool aware, integer;
        float device, backBuffer;
    } cases[] = {
        {96, true, false, 1.0f, 1.0f},   {120, true, true, 1.25f, 2.0f},
        {120, true, false, 1.25f, 1.0f}, {144, true, true, 1.5f, 2.0f},
        {192, true, true, 2.0f, 2.0f},   {120, false, true, 1.0f, 1.0f}, // DPI-unaware
        {0, true, true, 1.0f, 1.0f},                                     // unknown DPI
    };
    // In the aware cases the device scale is dpi / 96 (120 → 1.25, 144 → 1.5), while unaware or
    // DPI 0 gives 1. With integer scaling these cases round the device scale up to a whole number
    // (1.25 → 2); without it the back buffer stays at 1.
    for (const Case& c : cases) {
        const float device = WindowScale::deviceScale(c.dpi, c.aware);
        EXPECT_FLOAT_EQ(device, c.device) << c.dpi;
        EXPECT_FLOAT_EQ(WindowScale::backBufferScale(device, c.integer), c.backBuffer) << c.dpi;
    }
    // Conversions round to the nearest integer.
    EXPECT_EQ(WindowScale::toDevice(627, 1.25f), 784);
    // 784 / 1.25 = 627.2 rounds back to 627, undoing toDevice's 627 × 1.25 = 783.75 → 784.
    EXPECT_EQ(WindowScale::fromDevice(784, 1.25f), 627);
    // 3 / 1.25 = 2.4 rounds down to 2.
    EXPECT_EQ(WindowScale::fromDevice(3, 1.25f), 2);
}

// Sizes the picture and sets every pixel to one value.
void fill(Picture& p, int width, int height, std::uint32_t value) {
    p.resize(width, height);
    p.fill(value);
}

TEST(DeviceContextTest, DrawPictureCopiesThePaintRectangleOrEverythingWithoutOne) {
    Picture target, source;
    fill(target, 8, 6, 0xFF000000);
    fill(source, 8, 6, 0x80FF0000);
    DeviceContextImpl dc;
    DeviceContextImpl::tPaintInfo paint;
    // Left, top, right, bottom: columns 2 to 4 and rows 1 to 2, which is 3 × 2 pixels.
    paint.rect = {2, 1, 5, 3};
    paint.region.setRect(paint.rect);
    dc.beginPaint(target, paint);
    // Only the paint rectangle is copied, with no blending: those target pixels take the
    // half-transparent source value unchanged.
    dc.drawPicture(source);
    int copied = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            copied += target.pixel(x, y) == 0x80FF0000; // copied as it is, alpha included
    EXPECT_EQ(copied, 3 * 2);
    EXPECT_EQ(target.pixel(2, 1), 0x80FF0000u);

    paint.rect = {2, 1, 5, 0}; // a zero bottom edge: the whole picture
    // The paint region set before is left as it was, yet the copy reaches the far corner (7,5), so
    // the rectangle decides what is copied.
    dc.drawPicture(source);
    EXPECT_EQ(target.pixel(7, 5), 0x80FF0000u);
    // endPaint drops the target and empties the paint region.
    dc.endPaint();
    EXPECT_EQ(dc.target(), nullptr);
    EXPECT_TRUE(dc.paintRegion().isEmpty());
}

TEST(DeviceContextTest, PictureDCDrawsIntoItsPictureWithinItsBounds) {
    Picture target, larger;
    fill(target, 4, 4, 0);
    fill(larger, 10, 10, 0xFF00FF00);
    PictureDC dc(target);
    EXPECT_EQ(dc.target(), &target);
    // Copies only the 2 × 2 block from (1,1) to (2,2); pixel (0,0) keeps its zero.
    dc.setPaintRect({1, 1, 3, 3});
    dc.drawPicture(larger);
    EXPECT_EQ(target.pixel(0, 0), 0u);
    EXPECT_EQ(target.pixel(1, 1), 0xFF00FF00u);
    // An empty rectangle means the whole source, cut at the 4 × 4 target's edge.
    dc.setPaintRect({});
    dc.drawPicture(larger); // cut to the target
    EXPECT_EQ(target.pixel(3, 3), 0xFF00FF00u);
}

TEST(AcceleratorTest, ExactMatchThenLooseMatchThenNothing) {
    AcceleratorManagerImplMap map;
    // This key carries an extra high bit, and a look-up of plain 'S' does not find it, since only
    // the numeric-pad bit is dropped in the loose match.
    map.add('S' | 0x20000000, 100);
    map.add('5', 200);
    EXPECT_EQ(map.lookUp('S' | 0x20000000), 100u);
    EXPECT_EQ(map.lookUp(0x00800000 | '5'), 200u); // the numeric-pad bit is dropped
    EXPECT_EQ(map.lookUp('S'), 0u);
    // After clear, even the exact key '5' finds nothing.
    map.clear();
    EXPECT_EQ(map.lookUp('5'), 0u);
}

// A window without a native window that answers the menu events.
struct MenuOwner : WindowBase {
    // Records each event type. For a menu-item query it also records the command and enables every
    // item except command 2. Returning true marks every event as handled.
    bool handleEvent(std::uint32_t type, void* data) override {
        events.push_back(type);
        if (type == Events::kMenuItemQuery) {
            auto* query = static_cast<tMenuItemQuery*>(data);
            commands.push_back(query->command);
            query->menu->findCommand(query->command)->enabled = query->command != 2;
        }
        return true;
    }
    std::vector<std::uint32_t> events, commands;
};

TEST(MenuTest, PrepareMenuAsksTheOwnerAboutEveryCommandItem) {
    HMenu menu;
    menu.appendItem("&One", 1);
    menu.appendSeparator();
    auto sub = std::make_unique<HMenu>();
    sub->appendItem("&Two", 2);
    menu.appendSubmenu("&More", std::move(sub));
    MenuOwner owner;
    // prepareMenu first sends kMenuOpening, then one query per command item. The separator and the
    // submenu entry bring none, while the submenu's own item 2 does.
    owner.prepareMenu(menu);
    EXPECT_EQ(owner.commands, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(owner.events.front(), Events::kMenuOpening);
    EXPECT_TRUE(menu.findCommand(1)->enabled);
    EXPECT_FALSE(menu.findCommand(2)->enabled);
    // Command 3 was never added, so the search yields null.
    EXPECT_EQ(menu.findCommand(3), nullptr);
}

TEST(WindowWithoutDisplayTest, CreationFailsWithAClearErrorAndNoWindow) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    // With no display variable and no video driver named, starting the window layer fails.
    EXPECT_FALSE(Init_UIA());
    StandaloneWindow window;
    WindowCreateParams params;
    params.flags = WindowCreateParams::kSizeGiven;
    params.right = 627;
    params.bottom = 335;
    // create refuses because the layer is not running, and its error text names Init_UIA.
    EXPECT_FALSE(window.create(params));
    EXPECT_NE(window.createError().find("Init_UIA"), std::string::npos) << window.createError();
    EXPECT_FALSE(window.hasNativeWindow());
    EXPECT_EQ(window.capture(), nullptr);
    EXPECT_FALSE(window.writeCapture(::testing::TempDir() + "nothing.png"));
    // Invalidate and update are still called on a window that has no native window, so both must
    // cope with that.
    window.invalidate();
    window.update();
    Exit_UIA();
}

} // namespace
