#pragma once
// The painting of a window on SDL: a back-buffer picture of the client
// size at the back-buffer scale and one damage region. Invalidations
// collect into the region (device-independent pixels); on a later turn of
// the loop the owner gets the paint event with the device context and the
// region in back-buffer pixels, draws into the back buffer, and only the
// damaged rectangles are presented. A layered window shows the pixels of
// its back buffer that have any alpha.
#include "gp/Point.h"
#include "gp/Rect.h"
#include "gp/region/Region.h"
#include "uia/picture/Picture.h"
#include "uia/window/DeviceContextImpl.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct SDL_Window;

namespace Lumo::UIA::DETAIL {

class SurfacePresenter;
class WindowImplSDL;

class WindowPainterSDL {
public:
    explicit WindowPainterSDL(WindowImplSDL& window);
    ~WindowPainterSDL();

    // Set at creation. background: the colour (0xRRGGBB) damage is filled
    // with before the owner paints; without one the owner paints every pixel.
    void setLook(bool layered, std::optional<std::uint32_t> background);

    // Presents into the SDL window from now on; null stops presenting and
    // drops the damage.
    void attach(SDL_Window* window);
    void setScales(float backBufferScale, float deviceScale);
    // The client size (device-independent pixels) changed: the back buffer
    // is made again, cleared to the background.
    void resize(GP::Point clientSize, float backBufferScale);

    // Adds the rectangle, clipped to the client size, and schedules a paint.
    void invalidate(const GP::Rect& rect, GP::Point clientSize);
    // Paints the damage now; false when there was none.
    bool update();
    // Presents the whole back buffer (the window was exposed).
    void presentAll();
    // Copies the picture into the back buffer and presents all of it.
    void uploadLayered(const Picture& picture);
    // A copy of the back buffer (after update()).
    std::unique_ptr<Picture> copyBackBuffer() const;
    // Gives the window its shape from the back buffer's alpha.
    void applyLayeredShape();

private:
    void schedulePaint();
    // The damage in back-buffer pixels; the damage is then empty.
    DeviceContextImpl::tPaintInfo takeDamage();
    void paint();

    WindowImplSDL& m_window;
    bool m_layered = false;
    std::optional<std::uint32_t> m_background;
    SDL_Window* m_sdlWindow = nullptr;
    Picture m_backBuffer;
    GP::Region m_damage; // device-independent pixels
    bool m_paintPosted = false;
    std::vector<GP::Rect> m_paintRects; // back-buffer pixels, reused
    DeviceContextImpl m_dc;
    std::unique_ptr<SurfacePresenter> m_presenter;
};

} // namespace Lumo::UIA::DETAIL
