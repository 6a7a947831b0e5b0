#pragma once
// Puts rectangles of a window's back buffer on the screen: copies them into
// the SDL window surface and updates only those rectangles
// (SDL_UpdateWindowSurfaceRects; on X11 one shared-memory image upload per
// rectangle). The back buffer may be at another scale than the device
// pixels; its rectangles are then mapped onto the device rectangles that
// cover them, sampling the nearest back-buffer pixel.
#include "gp/Rect.h"

#include <SDL_rect.h>

#include <vector>

struct SDL_Window;
struct SDL_Surface;

namespace Lumo::UIA {
class Picture;
}

namespace Lumo::UIA::DETAIL {

class SurfacePresenter {
public:
    explicit SurfacePresenter(SDL_Window* window) : m_window(window) {}

    // ratio = device scale ÷ back-buffer scale. premultiply: colours are
    // multiplied by their alpha (what a translucent window shows over black).
    // False when SDL has no surface for the window.
    bool present(const Picture& backBuffer, const std::vector<GP::Rect>& rects, float ratio,
                 bool premultiply);
    bool presentAll(const Picture& backBuffer, float ratio, bool premultiply);

    // The device rectangle that covers a back-buffer rectangle.
    static GP::Rect toDevice(const GP::Rect& rect, float ratio);

private:
    void copyRect(const Picture& source, SDL_Surface* surface, const GP::Rect& device, float ratio,
                  bool premultiply);

    SDL_Window* m_window;
    std::vector<unsigned char> m_row;
    std::vector<SDL_Rect> m_updated;
};

} // namespace Lumo::UIA::DETAIL
