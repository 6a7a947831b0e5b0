/*
 * Checks that, with no X11 or Wayland display set, the SDL message-box presenter prints "caption:
 * text" to stderr and answers with the given default, eNo here; DISPLAY is restored and the
 * presenter cleared afterwards.
 */
#include "uia/window/sdl/MessageBoxPresenterSDL.h"
#include "gp/MessageBox.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using namespace Lumo;
using M = GP::MessageBox;

TEST(MessageBoxPresenterSDLTest, WithoutDisplayTheTextGoesToStderrAndTheDefaultIsAnswered) {
    M::setPlatformPresenter(UIA::DETAIL::presentMessageBoxSDL);
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ::testing::internal::CaptureStderr();
    int answer = GP::ShowMessageBox("Quit now?", 9, 2, M::eNo, M::eQuestion, "Caption");
    std::string err = ::testing::internal::GetCapturedStderr();
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
    M::setPlatformPresenter(nullptr);
    EXPECT_EQ(answer, M::eNo);
    EXPECT_EQ(err, "Caption: Quit now?\n");
}
