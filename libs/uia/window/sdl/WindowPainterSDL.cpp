/*
 * Keeps a window's back buffer and damage region, and turns damage into paint events and presents.
 * invalidate adds client-clipped rectangles to the damage and posts at most one paint to the
 * host's main thread. That paint, or a direct update(), runs paint(): takeDamage converts the
 * damage to back-buffer pixels, the background is filled, the paint event is sent under a clip,
 * and only those rectangles are presented. Nothing is painted or scheduled until attach has given
 * it an SDL window. Layered windows then take their shape from the back buffer's alpha.
 */
#include "uia/window/sdl/WindowPainterSDL.h"

#include "uia/loop/EventTypes.h"
#include "uia/window/IWindowHost.h"
#include "uia/window/sdl/SurfacePresenter.h"
#include "uia/window/sdl/WindowGeometrySDL.h"
#include "uia/window/sdl/WindowImplSDL.h"
#include "uia/window/sdl/WindowRegistrySDL.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace Lumo::UIA::DETAIL {
namespace {

// A simple region is returned as its bounds alone; otherwise every rectangle the region iterates
// over is returned.
std::vector<GP::Rect> rectsOf(const GP::Region& region) {
    if (region.isSimple())
        return {region.bounds()};
    return {region.begin(), region.end()};
}

Picture::tRect toPicture(const GP::Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

constexpr std::uint32_t kOpaqueBlack = 0xFF000000;

} // namespace

WindowPainterSDL::WindowPainterSDL(WindowImplSDL& window) : m_window(window) {}

WindowPainterSDL::~WindowPainterSDL() = default;

void WindowPainterSDL::setLook(bool layered, std::optional<std::uint32_t> background) {
    m_layered = layered;
    m_background = background;
}

void WindowPainterSDL::attach(SDL_Window* window) {
    m_sdlWindow = window;
    if (window) {
        m_presenter = std::make_unique<SurfacePresenter>(window);
        return;
    }
    m_presenter.reset();
    m_damage.clear();
}

void WindowPainterSDL::setScales(float backBufferScale, float deviceScale) {
    m_dc.setScales(backBufferScale, deviceScale);
}

void WindowPainterSDL::resize(GP::Point clientSize, float backBufferScale) {
    // The scale is truncated to an integer, so a 300x200 client at scale 2 gives a 600x400 buffer.
    const auto s = static_cast<std::int32_t>(backBufferScale);
    m_backBuffer.resize(clientSize.x * s, clientSize.y * s);
    // Layered windows start all zero; others start with the background colour combined with
    // kOpaqueBlack, or plain kOpaqueBlack when there is no background.
    m_backBuffer.fill(m_layered ? 0 : m_background ? kOpaqueBlack | *m_background : kOpaqueBlack);
}

void WindowPainterSDL::invalidate(const GP::Rect& rect, GP::Point clientSize) {
    if (!m_sdlWindow)
        return;
    // Only the visible part is kept: {-10, 0, 50, 50} in a 40x40 client becomes {0, 0, 40, 40}. A
    // rectangle wholly outside adds nothing and posts no paint.
    const GP::Rect r = rect.intersection({0, 0, clientSize.x, clientSize.y});
    if (r.isEmpty())
        return;
    m_damage.addRect(r);
    schedulePaint();
}

void WindowPainterSDL::schedulePaint() {
    if (m_paintPosted)
        return;
    IWindowHost* host = IWindowHost::current();
    if (!host)
        return; // painted by update()
    // One posted paint at a time: damage added before it runs joins it, and
    // a paint forced by update() in between leaves it nothing to do.
    m_paintPosted = true;
    // The task captures the window id, not the pointer, so a window that has left the registry
    // before it runs is skipped. The flag is cleared before update() so that damage added during
    // the paint posts a new one.
    host->postToMainThread([id = m_window.sdlWindowId()] {
        if (WindowImplSDL* window = WindowRegistrySDL::find(id)) {
            window->painter().m_paintPosted = false;
            window->update();
        }
    });
}

bool WindowPainterSDL::update() {
    if (!m_sdlWindow || m_damage.isEmpty())
        return false;
    paint();
    return true;
}

DeviceContextImpl::tPaintInfo WindowPainterSDL::takeDamage() {
    DeviceContextImpl::tPaintInfo info;
    m_paintRects.clear();
    const auto s = static_cast<std::int32_t>(m_window.geometry().backBufferScale());
    const GP::Rect all{0, 0, m_backBuffer.width(), m_backBuffer.height()};
    // Each damage rectangle is scaled by the integer back-buffer scale and clipped to the buffer:
    // {1, 2, 5, 6} at scale 2 becomes {2, 4, 10, 12}.
    for (const GP::Rect& dip : rectsOf(m_damage)) {
        GP::Rect r =
            GP::Rect{dip.left * s, dip.top * s, dip.right * s, dip.bottom * s}.intersection(all);
        if (r.isEmpty())
            continue;
        info.region.addRect(r);
        // The same rectangles are kept in m_paintRects so that paint() fills and presents exactly
        // the area the owner was told to draw.
        m_paintRects.push_back(r);
    }
    m_damage.clear();
    info.rect = info.region.bounds();
    return info;
}

void WindowPainterSDL::paint() {
    DeviceContextImpl::tPaintInfo info = takeDamage();
    // The fill runs before the paint event, so the owner draws over cleared damage; without a
    // background the old pixels stay under it.
    if (m_background)
        for (const GP::Rect& r : m_paintRects)
            m_backBuffer.fillRect(toPicture(r), kOpaqueBlack | *m_background);

    // The owner draws with the paint area as clip rectangle.
    const bool wasClipping = m_backBuffer.isClipping();
    // The caller's clip state is saved here and restored after the event, so the paint's clip does
    // not outlive it.
    const Picture::tRect oldClip = m_backBuffer.clipRect();
    m_backBuffer.setClipRect(toPicture(info.rect));
    m_backBuffer.setClipping(true);
    m_dc.beginPaint(m_backBuffer, info);
    m_window.sendHeld(Events::kPaint, &m_dc);
    m_dc.endPaint();
    m_backBuffer.setClipRect(oldClip);
    m_backBuffer.setClipping(wasClipping);
    // Checked again after the paint event, since attach(nullptr) may have run while it was
    // handled; in that case nothing is presented.
    if (!m_sdlWindow)
        return;
    const WindowGeometrySDL& geometry = m_window.geometry();
    // Back-buffer pixels are mapped to device pixels by deviceScale / backBufferScale, e.g. 1.5 /
    // 2 = 0.75.
    m_presenter->present(m_backBuffer, m_paintRects,
                         geometry.deviceScale() / geometry.backBufferScale(), m_layered);
    if (m_layered)
        applyLayeredShape();
}

void WindowPainterSDL::presentAll() {
    if (!m_sdlWindow || !m_presenter)
        return;
    const WindowGeometrySDL& geometry = m_window.geometry();
    m_presenter->presentAll(m_backBuffer, geometry.deviceScale() / geometry.backBufferScale(),
                            m_layered);
}

void WindowPainterSDL::uploadLayered(const Picture& picture) {
    if (!m_sdlWindow)
        return;
    // Only the overlap of the two pictures is copied, row by row at four bytes per pixel from the
    // top left. A larger picture is cropped, and a smaller one leaves the rest of the buffer
    // unchanged.
    const GP::Rect r{0, 0, std::min(picture.width(), m_backBuffer.width()),
                     std::min(picture.height(), m_backBuffer.height())};
    for (std::int32_t y = r.top; y < r.bottom; ++y)
        std::memcpy(m_backBuffer.row(y), picture.row(y), std::size_t(r.right) * 4);
    presentAll();
    if (m_layered)
        applyLayeredShape();
}

std::unique_ptr<Picture> WindowPainterSDL::copyBackBuffer() const {
    auto copy = std::make_unique<Picture>();
    // Returns null when the copy cannot be sized; an empty buffer gives an empty copy and no
    // pixels are copied.
    if (!copy->resize(m_backBuffer.width(), m_backBuffer.height()))
        return nullptr;
    if (m_backBuffer.width() > 0 && m_backBuffer.height() > 0)
        std::memcpy(copy->pixels(), m_backBuffer.pixels(),
                    std::size_t(m_backBuffer.width()) * std::size_t(m_backBuffer.height()) * 4);
    copy->setHasTransparency(m_layered);
    return copy;
}

void WindowPainterSDL::applyLayeredShape() {
    const GP::Point device = m_window.geometry().deviceSize();
    // A shape is set only when the buffer matches the window's device size pixel for pixel.
    if (!m_sdlWindow || !SDL_IsShapedWindow(m_sdlWindow) || m_backBuffer.width() != device.x ||
        m_backBuffer.height() != device.y)
        return;
    // A shaped window shows a pixel or not: what has any alpha shows.
    SDL_Surface* shape = SDL_CreateRGBSurfaceWithFormatFrom(
        m_backBuffer.pixels(), m_backBuffer.width(), m_backBuffer.height(), 32,
        m_backBuffer.width() * 4, SDL_PIXELFORMAT_ARGB8888);
    // The surface wraps the back buffer's own pixels, so freeing it after SDL_SetWindowShape
    // leaves those pixels in place.
    if (!shape)
        return;
    SDL_WindowShapeMode mode;
    mode.mode = ShapeModeBinarizeAlpha;
    mode.parameters.binarizationCutoff = 1;
    SDL_SetWindowShape(m_sdlWindow, shape, &mode);
    SDL_FreeSurface(shape);
}

} // namespace Lumo::UIA::DETAIL
