/*
 * Switches a top-level SDL window to desktop full screen and back, saving its restored rectangle
 * and maximized state on entry and reapplying both on leaving.
 */
#include "uia/window/sdl/StandaloneWindowImplSDL.h"

#include <SDL.h>

namespace Lumo::UIA::DETAIL {

bool StandaloneWindowImplSDL::enterFullScreen() {
    // Already in full screen this gives true; with no SDL window it gives false and saves nothing.
    if (!sdlWindow() || m_fullScreen)
        return m_fullScreen;
    m_savedRect = restoredRect(true);
    m_savedMaximized = isMaximized();
    // On failure m_fullScreen stays false, so leaving full screen later does nothing.
    if (SDL_SetWindowFullscreen(sdlWindow(), SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        return false;
    m_fullScreen = true;
    raise();
    return true;
}

void StandaloneWindowImplSDL::leaveFullScreen() {
    if (!sdlWindow() || !m_fullScreen)
        return;
    SDL_SetWindowFullscreen(sdlWindow(), 0);
    m_fullScreen = false;
    applyFrame();
    setRestoredRect(m_savedRect, true);
    // Maximizing comes after the restored rectangle is set, so the maximized window returns to
    // that rectangle.
    if (m_savedMaximized)
        maximize();
}

} // namespace Lumo::UIA::DETAIL
