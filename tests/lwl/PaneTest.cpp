// The pane without a window: painting into a picture, overlays, the update
// pass's limits, styles that change under the tree, resources that are
// missing, and the clipboard hook.
#include "support/WidgetTestSupport.h"

#include "lwl/BackgroundDrawingCanvas.h"
#include "lwl/Label.h"
#include "lwl/ManagerContainer.h"
#include "lwl/TextClipboard.h"
#include "uia/loop/EventTypes.h"
#include "uia/picture/Picture.h"
#include "uia/window/WindowEvents.h"

#include <gtest/gtest.h>

namespace Lumo::Lwl::Testing {
namespace {

// These are the colours the stylesheets name, in the picture's pixel form: 0xC0 is 192 and 0x80 is
// 128, as in rgb(192, 0, 0) and rgb(128, 128, 128). kBlack is the fill, so a black pixel is one
// that nothing painted.
constexpr std::uint32_t kBlack = 0xFF000000, kRed = 0xFFC00000, kGreen = 0xFF00C000;
constexpr std::uint32_t kGrey = 0xFF808080;

// Paints the whole pane into a fresh picture of its size.
std::unique_ptr<UIA::Picture> paintAll(Pane& pane) {
    auto picture = std::make_unique<UIA::Picture>();
    // The picture matches the pane's size, so this helper fits only scale 1.
    picture->resize(pane.size().x, pane.size().y);
    picture->fill(kBlack);
    BackgroundDrawingCanvas canvas(*picture);
    GP::Region all;
    all.setRect({0, 0, pane.size().x, pane.size().y});
    pane.paint(canvas, all);
    return picture;
}

TEST(PaneTest, PaintingStaysInsideTheRegionAndFollowsTheCanvasScale) {
    ToolkitScope toolkit;
    loadStyles("Bar#root { background-color: rgb(128, 128, 128); }\n"
               "Bar#a { width: 20px; height: 10px; background-color: rgb(192, 0, 0); }\n");
    tTestTree tree({100, 50});
    addBar(*tree.root, "a");
    tree.update();

    UIA::Picture picture;
    picture.resize(100, 50);
    picture.fill(kBlack);
    BackgroundDrawingCanvas canvas(picture);
    GP::Region region;
    // Bar a covers 0,0 to 20,10, but only its part inside 0,0 to 10,5 may be painted. The second
    // rect lies on the root alone.
    region.addRect({0, 0, 10, 5});
    region.addRect({50, 20, 60, 30});
    tree.pane.paint(canvas, region);
    EXPECT_EQ(picture.pixel(9, 4), kRed);
    EXPECT_EQ(picture.pixel(10, 4), kBlack) << "outside the region";
    EXPECT_EQ(picture.pixel(55, 25), kGrey);
    EXPECT_EQ(picture.pixel(40, 25), kBlack);

    // At scale 2 the canvas is twice the pane.
    UIA::Picture big;
    big.resize(200, 100);
    big.fill(kBlack);
    BackgroundDrawingCanvas bigCanvas(big);
    // At scale 2 bar a covers 0 to 39 across and 0 to 19 down on the canvas, so 39,19 is its last
    // pixel and 40,19 is the root's grey.
    tree.pane.setScale(2.0f);
    GP::Region all;
    all.setRect({0, 0, 200, 100});
    tree.pane.paint(bigCanvas, all);
    EXPECT_EQ(big.pixel(39, 19), kRed);
    EXPECT_EQ(big.pixel(40, 19), kGrey);
}

TEST(PaneTest, OverlaysArePaintedAboveTheRootAndHitFirst) {
    ToolkitScope toolkit;
    loadStyles("Bar#root { background-color: rgb(128, 128, 128); }\n"
               "Bar#veil { width: 40px; height: 40px; background-color: rgb(0, 192, 0); }\n"
               "Bar#under { width: 60px; height: 20px; background-color: rgb(192, 0, 0); }\n");
    tTestTree tree({100, 50});
    auto under = addBar(*tree.root, "under");
    auto veil = makeBar();
    const std::string veilId = "veil";
    // The overlay takes its style id from the string it is given, so Bar#veil sizes it to 40 by
    // 40.
    tree.pane.addOverlay(veil, &veilId);
    // At 10,5 the veil covers 10,5 to 50,45, lying over the left part of under, which spans 0,0 to
    // 60,20.
    veil->setPosition(10, 5);
    tree.update();
    auto picture = paintAll(tree.pane);
    EXPECT_EQ(picture->pixel(5, 5), kRed);
    EXPECT_EQ(picture->pixel(20, 10), kGreen) << "the overlay covers the root";
    EXPECT_EQ(picture->pixel(55, 10), kRed);

    UIA::tMouseMoveEvent move;
    move.x = 20;
    move.y = 10;
    tree.pane.dispatch(UIA::Events::kMouseMove, &move);
    EXPECT_EQ(tree.pane.hoverWidget(), veil.get());
    move.x = 55;
    tree.pane.dispatch(UIA::Events::kMouseMove, &move);
    EXPECT_EQ(tree.pane.hoverWidget(), under.get());

    tree.pane.removeOverlay(*veil);
    EXPECT_FALSE(veil->isInPane());
    const std::vector<GP::Rect> veilArea{GP::Rect{10, 5, 50, 45}};
    // The update returns the rects it repaints, and the removed veil's whole area comes back so
    // the root and under show again.
    EXPECT_EQ(rectsOf(tree.update()), veilArea) << "the overlay's area is repainted";
}

TEST(PaneTest, AnUpdatePassStopsAfterFiveRunsWhenWidgetsKeepAsking) {
    ToolkitScope toolkit;
    struct Restless : Bar {
        // Every layout asks for another one, so only the pane's cap ends the pass.
        void onLayout() override {
            ++runs;
            requestLayout();
        }
        int runs = 0;
    };
    tTestTree tree({100, 50});
    auto restless = std::make_shared<Restless>();
    restless->initialise(Bar::eTopToBottom);
    tree.root->addChild(restless, "restless");
    tree.update();
    EXPECT_EQ(restless->runs, Pane::kMaxUpdateRuns);
    EXPECT_FALSE(tree.pane.isUpdateRequested()) << "the word is cleared after the fifth run";
}

TEST(PaneTest, ALoadedStylesheetRestylesTheTree) {
    ToolkitScope toolkit;
    loadStyles("Bar#a { width: 20px; height: 10px; }\n", "first.txt");
    tTestTree tree({100, 50});
    auto a = addBar(*tree.root, "a");
    tree.update();
    EXPECT_EQ(a->size(), (GP::Point{20, 10}));
    // Loading under a second name changes the rule for a widget that already exists, and the next
    // update applies it without rebuilding the tree.
    loadStyles("Bar#a { width: 30px; height: 12px; }\n", "second.txt");
    tree.update();
    EXPECT_EQ(a->size(), (GP::Point{30, 12}));
}

TEST(PaneTest, ClassAndAttributeChangesTakeEffectAtTheNextUpdate) {
    ToolkitScope toolkit;
    loadStyles("Bar#a { height: 10px; }\n"
               "Bar.wide { width: 50px; }\n"
               "Bar#a[size=big] { height: 30px; }\n");
    tTestTree tree({100, 50});
    auto a = addBar(*tree.root, "a");
    tree.update();
    EXPECT_EQ(a->height(), 10);
    a->setAttribute("size", "big");
    // The update after both changes restyles a, taking the height from the attribute rule and the
    // width from the class rule.
    a->setStyleClass("wide");
    tree.update();
    EXPECT_EQ(a->height(), 30);
    EXPECT_EQ(a->width(), 50);
}

TEST(PaneTest, MissingPicturesAndFontsArePaintedWithoutAndReported) {
    ToolkitScope toolkit;
    // The log gathers the diagnostics reported while it lives, and the loop below searches them by
    // file name.
    DiagnosticLog log;
    loadStyles("Bar#root { background-color: rgb(128, 128, 128); }\n"
               "Label#l { width: 40px; height: 20px; image: url(\"missing.png\"); "
               "background-color: rgb(192, 0, 0); font-name: url(\"nofont.ttf\"); "
               "foreground-color: rgb(255, 255, 255); }\n");
    tTestTree tree({100, 50});
    auto label = std::make_shared<Label>();
    label->initialise("text");
    tree.root->addChild(label, "l");
    tree.update();
    auto picture = paintAll(tree.pane);
    EXPECT_EQ(label->size(), (GP::Point{40, 20}));
    EXPECT_EQ(picture->pixel(20, 10), kRed) << "the background without the picture";
    bool pictureReported = false, fontReported = false;
    for (const std::string& message : log.messages()) {
        pictureReported |= message.find("missing.png") != std::string::npos;
        fontReported |= message.find("nofont.ttf") != std::string::npos;
    }
    EXPECT_TRUE(pictureReported);
    EXPECT_TRUE(fontReported);
}

TEST(PaneTest, ClipboardTextGoesThroughTheInstalledHook) {
    Pane a, b;
    // With no hook installed, every pane shares one store inside the process.
    a.setClipboardText("copied");
    EXPECT_EQ(b.clipboardText(), "copied") << "the store inside the process";
    std::string platform;
    // The getter appends ! so the test can tell text that came back through the hook from text in
    // the store.
    TextClipboard::install([&](const std::string& text) { platform = text; },
                           [&] { return platform + "!"; });
    a.setClipboardText("to the platform");
    EXPECT_EQ(platform, "to the platform");
    EXPECT_EQ(b.clipboardText(), "to the platform!");
    TextClipboard::install({}, {});
    // Clearing the hook returns to the in-process store. It still holds the text from before the
    // hook, since the hooked set went only to the platform.
    EXPECT_EQ(b.clipboardText(), "copied");
}

TEST(PaneTest, ReplacingTheRootDetachesTheOldTree) {
    ToolkitScope toolkit;
    tTestTree tree({100, 50});
    auto child = addBar(*tree.root, "child");
    tree.update();
    EXPECT_TRUE(child->hasFlags(Widget::kAttached));
    auto old = tree.root;
    auto next = makeBar();
    // Setting a new root detaches the old one and its children at once, clearing the attached
    // flag. The new root is attached and sized to the pane only by the next update.
    tree.pane.setRootWidget(next, "next");
    EXPECT_FALSE(old->isInPane());
    EXPECT_FALSE(child->isInPane());
    EXPECT_FALSE(child->hasFlags(Widget::kAttached));
    EXPECT_EQ(next->id().str(), "next");
    tree.update();
    EXPECT_TRUE(next->hasFlags(Widget::kAttached));
    EXPECT_EQ(next->size(), (GP::Point{100, 50}));
}

} // namespace
} // namespace Lumo::Lwl::Testing
