// Copy and paste of a window's pane on a real X server (the test runs under
// xvfb-run), against a program nobody here wrote (xclip).
#include "support/ChildProcess.h"

#include "lwl/Window.h"
#include "uia/application/Application.h"
#include "uia/application/Init_UIA.h"
#include "uia/clipboard/x11/X11Connection.h"
#include "uia/window/StandaloneWindow.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h> // after GoogleTest: its names clash with Xlib's macros

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace Lumo::Lwl {
namespace {

using ClipboardTestSupport::ChildProcess;
using UIA::DETAIL::X11Connection;
using namespace std::chrono_literals;

class WindowingPaneClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(UIA::Init_UIA());
        app = std::make_unique<UIA::Application>();
        UIA::WindowCreateParams p;
        p.flags = UIA::WindowCreateParams::kSizeGiven;
        p.right = 200;
        p.bottom = 100;
        ASSERT_TRUE(window.create(p)) << window.createError();
    }
    void TearDown() override {
        window.destroy();
        app.reset();
        UIA::Exit_UIA();
    }

    // What `xclip -o` reads from the clipboard, while the loop turns (and
    // so serves the program's clipboard).
    std::string xclipReads() {
        ChildProcess xclip({"xclip", "-o", "-selection", "clipboard"});
        EXPECT_TRUE(app->runUntil([&] { return xclip.poll(); }, 30s)) << "xclip hangs";
        return xclip.output();
    }
    // xclip holding the text on the clipboard, in the foreground.
    std::unique_ptr<ChildProcess> xclipHolding(const std::string& text) {
        auto xclip = std::make_unique<ChildProcess>(
            std::vector<std::string>{"xclip", "-quiet", "-i", "-selection", "clipboard"}, text);
        X11Connection* x = X11Connection::get();
        for (int i = 0; i < 500; ++i) {
            const unsigned long owner = XGetSelectionOwner(x->display(), x->atom("CLIPBOARD"));
            if (owner != None && owner != x->window())
                return xclip;
            if (xclip->poll())
                break;
            std::this_thread::sleep_for(10ms);
        }
        ADD_FAILURE() << "xclip did not take the clipboard";
        return xclip;
    }

    std::unique_ptr<UIA::Application> app;
    Window<UIA::StandaloneWindow> window;
};

TEST_F(WindowingPaneClipboardTest, CopiedTextIsReadByXclip) {
    for (const std::string& text :
         {std::string("Hello, clipboard"), std::string("Grüße – Ωμέγα, 日本語 🎉")}) {
        window.pane().setClipboardText(text);
        EXPECT_EQ(xclipReads(), text);
    }
    // Other programs get the valid part of text that is not UTF-8.
    window.pane().setClipboardText("ab\xC3(cd\xFF\xE2\x82z");
    EXPECT_EQ(xclipReads(), "ab(cdz");
}

TEST_F(WindowingPaneClipboardTest, TextSetWithXclipIsPasted) {
    Pane().setClipboardText("only in the program");
    EXPECT_EQ(window.pane().clipboardText(), "") << "the desktop's clipboard is empty";
    for (const std::string& text :
         {std::string("Hello from xclip"), std::string("Grüße – Ωμέγα, 日本語 🎉")}) {
        auto xclip = xclipHolding(text);
        EXPECT_EQ(window.pane().clipboardText(), text);
    }
}

TEST_F(WindowingPaneClipboardTest, APaneWithoutItsNativeWindowKeepsItsTextInTheProgram) {
    Window<UIA::StandaloneWindow> notCreated;
    notCreated.pane().setClipboardText("kept here");
    EXPECT_EQ(notCreated.pane().clipboardText(), "kept here");
    ChildProcess xclip({"xclip", "-o", "-selection", "clipboard"});
    ASSERT_TRUE(app->runUntil([&] { return xclip.poll(); }, 30s));
    EXPECT_EQ(xclip.output(), "") << "nothing reached the desktop";
}

} // namespace
} // namespace Lumo::Lwl
