// The pane of a window on SDL's dummy video driver, without a desktop: drags
// reach the widgets through the pane (the window's drop target is driven
// directly, as the desktop's drag protocol would), and copy and paste stay
// inside the program.
#include "support/WidgetTestSupport.h"

#include "lwl/Window.h"
#include "uia/application/Application.h"
#include "uia/application/Init_UIA.h"
#include "uia/clipboard/DirectDataObject.h"
#include "uia/clipboard/DropTarget.h"
#include "uia/clipboard/FileListClipBoardFormat.h"
#include "uia/clipboard/IDragDropDelegate.h"
#include "uia/clipboard/TextClipBoardFormat.h"
#include "uia/loop/EventTypes.h"
#include "uia/window/StandaloneWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Lumo::Lwl::Testing {
namespace {

namespace Events = UIA::Events;
using UIA::DropEffect::kCopy;
using UIA::DropEffect::kMove;
using Log = std::vector<std::string>;

std::shared_ptr<UIA::DataObject> textData(const char* utf8) {
    UIA::TextClipBoardFormat format(utf8);
    return UIA::DETAIL::DirectDataObject::create({&format});
}

std::shared_ptr<UIA::DataObject> fileData(const char* path) {
    UIA::FileListClipBoardFormat format({path});
    return UIA::DETAIL::DirectDataObject::create({&format});
}

// A drop handler for a widget that takes what `offers` says with a copy and
// writes each step, with the point it got, into the log.
void takeDrops(Widget& widget, const std::string& name, Log& log,
               bool (UIA::IDragDropDelegate::*offers)(const UIA::DragData&)) {
    UIA::DragDropEventTarget::tDropHandler handler;
    handler.accepts = [&log, name, offers](UIA::tDragOverEvent& over) {
        if (!(UIA::IDragDropDelegate::current().*offers)(*over.data))
            return false;
        log.push_back("over " + name + " " + std::to_string(over.x) + "," + std::to_string(over.y));
        over.effect = over.allowedEffects & kCopy;
        return true;
    };
    handler.drop = [&log, name](UIA::tDropEvent& drop) {
        const auto text = UIA::IDragDropDelegate::current().text(*drop.data);
        log.push_back("drop " + name + " " + std::to_string(drop.x) + "," + std::to_string(drop.y) +
                      " " + text.value_or("-"));
    };
    handler.leave = [&log, name] { log.push_back("leave " + name); };
    widget.addDropHandler(handler);
}

// A 300 × 200 window that takes drops, holding a column: "top" (50 high,
// takes file lists), "well" (100 high with 10 pixels of margin, takes
// text) and, inside the well, "label" (30 high, takes nothing).
class WindowingPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(UIA::Init_UIA());
        app = std::make_unique<UIA::Application>();
        loadStyles("Bar#top { height: 50px; }\n"
                   "Bar#well { height: 100px; margin: 10px; }\n"
                   "Bar#label { height: 30px; }\n");
        auto root = makeBar();
        top = addBar(*root, "top");
        well = addBar(*root, "well");
        label = addBar(*well, "label");
        takeDrops(*top, "top", log, &UIA::IDragDropDelegate::offersFileList);
        takeDrops(*well, "well", log, &UIA::IDragDropDelegate::offersText);
        window.setRootWidget(root, "root");
        UIA::WindowCreateParams p;
        using Params = UIA::WindowCreateParams;
        p.flags = Params::kSizeGiven | Params::kClientSize;
        p.options = Params::kDropTarget;
        p.right = 300;
        p.bottom = 200;
        ASSERT_TRUE(window.create(p)) << window.createError();
        window.pane().update();
        ASSERT_EQ(label->absoluteRect(), (GP::Rect{10, 60, 290, 90}));
    }
    void TearDown() override {
        window.destroy();
        app.reset();
        UIA::Exit_UIA();
    }

    ToolkitScope toolkit;
    std::unique_ptr<UIA::Application> app;
    Window<UIA::StandaloneWindow> window;
    std::shared_ptr<Bar> top, well, label;
    Log log;
};

TEST_F(WindowingPaneTest, DragsReachTheWidgetThatTakesThemWithItsOwnPoints) {
    UIA::DETAIL::DropTarget target(*window.impl());
    // Over the label, which takes nothing: its parent the well takes it.
    EXPECT_EQ(target.dragEnter(textData("hi"), {20, 70}, 0, kCopy | kMove), kCopy);
    EXPECT_EQ(target.dragOver({25, 75}, 0, kCopy | kMove), kCopy);
    // Over the top, which takes file lists only, and the root, which takes
    // nothing: nobody has the drag, and the well hears it left.
    EXPECT_EQ(target.dragOver({25, 20}, 0, kCopy | kMove), 0u);
    EXPECT_EQ(target.dragOver({30, 80}, 0, kCopy | kMove), kCopy);
    EXPECT_EQ(target.drop(textData("dropped"), {30, 80}, 0), kCopy);
    EXPECT_EQ(log, (Log{"over well 20,20", "over well 25,25", "leave well", "over well 30,30",
                        "drop well 30,30 dropped", "leave well"}));

    // A file list is the top's; leaving the window ends it there.
    log.clear();
    EXPECT_EQ(target.dragEnter(fileData("/tmp/a"), {40, 10}, 0, kCopy), kCopy);
    target.dragLeave();
    EXPECT_EQ(log, (Log{"over top 40,10", "leave top"}));
}

TEST_F(WindowingPaneTest, TheRecordNamesTheTakerAndKeepsTheWindowsPoint) {
    UIA::DragData data(textData("hi"));
    UIA::tDragOverEvent over;
    over.x = 20;
    over.y = 70;
    over.data = &data;
    over.allowedEffects = kCopy;
    EXPECT_TRUE(window.handleEvent(Events::kDragOver, &over));
    EXPECT_EQ(over.acceptingTarget, well.get());
    EXPECT_EQ(over.effect, kCopy);
    EXPECT_EQ(over.x, 20);
    EXPECT_EQ(over.y, 70);
    well->sendEvent(Events::kDragLeave, nullptr);

    // A disabled well hides its subtree: the root is under the point.
    well->setEnabled(false);
    window.pane().update();
    UIA::tDragOverEvent refused = over;
    refused.acceptingTarget = nullptr;
    refused.effect = 0;
    EXPECT_FALSE(window.handleEvent(Events::kDragOver, &refused));
    EXPECT_EQ(refused.acceptingTarget, nullptr);
    EXPECT_EQ(log, (Log{"over well 20,20", "leave well"}));
}

TEST_F(WindowingPaneTest, WithoutADesktopCopiedTextStaysInTheProgram) {
    window.pane().setClipboardText("Grüße");
    EXPECT_EQ(window.pane().clipboardText(), "Grüße");
    Pane other;
    EXPECT_EQ(other.clipboardText(), "Grüße") << "one store for the program's panes";
    other.setClipboardText(std::string("bad \xC3("));
    EXPECT_EQ(window.pane().clipboardText(), "bad \xC3(");
}

} // namespace
} // namespace Lumo::Lwl::Testing
