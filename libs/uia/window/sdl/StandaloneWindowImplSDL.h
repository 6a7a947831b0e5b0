#pragma once
// The platform half of a standalone (top-level) window: a WindowImplSDL
// that can also cover its display (full screen) and come back to the
// rectangle it had.
#include "uia/window/sdl/WindowImplSDL.h"

namespace Lumo::UIA::DETAIL {

class StandaloneWindowImplSDL : public WindowImplSDL {
public:
    // Covers the display the window is on, above the other windows.
    bool enterFullScreen() override;
    bool isFullScreen() const override { return m_fullScreen; }
    // Back to the frame and the rectangle before full screen.
    void leaveFullScreen() override;

private:
    bool m_fullScreen = false;
    GP::Rect m_savedRect; // device pixels
    bool m_savedMaximized = false;
};

} // namespace Lumo::UIA::DETAIL
