// WindowImplSDL: damage, painting and presenting. The damage region is in
// device-independent pixels; the paint event gets it in back-buffer pixels.
#include "uia/loop/EventTypes.h"
#include "uia/window/IWindowHost.h"
#include "uia/window/WindowScale.h"
#include "uia/window/sdl/SurfacePresenter.h"
#include "uia/window/sdl/WindowImplSDL.h"
#include "uia/window/sdl/WindowRegistrySDL.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace Lumo::UIA::DETAIL {
namespace {

std::vector<GP::Rect> rectsOf(const GP::Region& region) {
    // A simple region yields just its bounds; otherwise its rectangles one by one.
    if (region.isSimple())
        return {region.bounds()};
    return {region.begin(), region.end()};
}

Picture::tRect toPicture(const GP::Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// Full alpha with zero colour bits; ORed with m_background it makes an opaque fill.
constexpr std::uint32_t kOpaqueBlack = 0xFF000000;

} // namespace

void WindowImplSDL::invalidate() {
    // Damages the whole client area.
    const GP::Point size = clientSize();
    invalidate(GP::Rect{0, 0, size.x, size.y});
}

void WindowImplSDL::invalidate(const GP::Rect& rect) {
    if (!m_window)
        return;
    const GP::Point size = clientSize();
    // Damage is clipped to the client area in device-independent pixels; a rectangle wholly
    // outside adds nothing and schedules nothing.
    const GP::Rect r = rect.intersection({0, 0, size.x, size.y});
    if (r.isEmpty())
        return;
    m_damage.addRect(r);
    schedulePaint();
}

void WindowImplSDL::schedulePaint() {
    if (m_paintPosted)
        return;
    IWindowHost* host = IWindowHost::current();
    // Without a host nothing is posted; the damage waits for an explicit update().
    if (!host)
        return; // painted by update()
    // One posted paint at a time: damage added before it runs joins it, and
    // a paint forced by update() in between leaves it nothing to do.
    m_paintPosted = true;
    // The task looks the window up by id, so a window destroyed before it runs is skipped; the
    // flag is cleared before update() so damage added during that paint posts a new one.
    host->postToMainThread([id = m_id] {
        if (WindowImplSDL* window = WindowRegistrySDL::find(id)) {
            window->m_paintPosted = false;
            window->update();
        }
    });
}

void WindowImplSDL::update() {
    // With no damage nothing is painted, so a posted paint that update() already covered does
    // nothing.
    if (!m_window || m_damage.isEmpty())
        return;
    paint();
    releaseIfDone();
}

void WindowImplSDL::paint() {
    DeviceContextImpl::tPaintInfo info;
    std::vector<GP::Rect>& rects = m_paintRects;
    rects.clear();
    // The back-buffer scale is used as a whole number. Example: at scale 2, damage {10,10,20,20}
    // becomes {20,20,40,40}, then is clipped to the buffer.
    const auto s = static_cast<std::int32_t>(m_backBufferScale);
    const GP::Rect all{0, 0, m_backBuffer.width(), m_backBuffer.height()};
    for (const GP::Rect& dip : rectsOf(m_damage)) {
        GP::Rect r =
            GP::Rect{dip.left * s, dip.top * s, dip.right * s, dip.bottom * s}.intersection(all);
        if (r.isEmpty())
            continue;
        info.region.addRect(r);
        rects.push_back(r);
    }
    // Damage is cleared before the paint event, so invalidations from its handlers start new
    // damage.
    m_damage.clear();
    info.rect = info.region.bounds();
    // With a background set, each damaged rectangle is filled with it at full alpha before the
    // owner draws.
    if (m_background)
        for (const GP::Rect& r : rects)
            m_backBuffer.fillRect(toPicture(r), 0xFF000000 | *m_background);

    // The owner draws with the paint area as clip rectangle.
    const bool wasClipping = m_backBuffer.isClipping();
    // The previous clip is saved and restored so the owner's paint leaves no clip behind.
    const Picture::tRect oldClip = m_backBuffer.clipRect();
    m_backBuffer.setClipRect(toPicture(info.rect));
    m_backBuffer.setClipping(true);
    m_dc.beginPaint(m_backBuffer, info);
    // m_nesting marks the paint handlers as running, as in event dispatch.
    ++m_nesting;
    sendEvent(Events::kPaint, &m_dc);
    --m_nesting;
    m_dc.endPaint();
    m_backBuffer.setClipRect(oldClip);
    m_backBuffer.setClipping(wasClipping);
    // A paint handler may destroy the window; then nothing is presented.
    if (!m_window)
        return;
    // Only the damaged rectangles are presented, scaled by the ratio of device scale to
    // back-buffer scale.
    m_presenter->present(m_backBuffer, rects, m_deviceScale / m_backBufferScale, m_layered);
    if (m_layered)
        applyLayeredShape();
}

void WindowImplSDL::presentAll() {
    if (m_window && m_presenter)
        m_presenter->presentAll(m_backBuffer, m_deviceScale / m_backBufferScale, m_layered);
}

void WindowImplSDL::uploadLayered(const Picture& picture) {
    if (!m_window)
        return;
    // Copies only the overlapping area, row by row at four bytes per pixel, then presents the
    // whole buffer.
    const GP::Rect r{0, 0, std::min(picture.width(), m_backBuffer.width()),
                     std::min(picture.height(), m_backBuffer.height())};
    for (std::int32_t y = r.top; y < r.bottom; ++y)
        std::memcpy(m_backBuffer.row(y), picture.row(y), std::size_t(r.right) * 4);
    presentAll();
    if (m_layered)
        applyLayeredShape();
}

std::unique_ptr<Picture> WindowImplSDL::capture() {
    // Pending damage is painted first so the copy is current; null when there is no window or the
    // copy cannot be sized.
    update();
    if (!m_window)
        return nullptr;
    auto copy = std::make_unique<Picture>();
    if (!copy->resize(m_backBuffer.width(), m_backBuffer.height()))
        return nullptr;
    if (m_backBuffer.width() > 0 && m_backBuffer.height() > 0)
        std::memcpy(copy->pixels(), m_backBuffer.pixels(),
                    std::size_t(m_backBuffer.width()) * std::size_t(m_backBuffer.height()) * 4);
    copy->setHasTransparency(m_layered);
    return copy;
}

void WindowImplSDL::resizeBackBuffer(GP::Point deviceSize) {
    // m_deviceSize is set first because clientSize reads it for the new buffer size.
    m_deviceSize = deviceSize;
    const GP::Point size = clientSize();
    const auto s = static_cast<std::int32_t>(m_backBufferScale);
    m_backBuffer.resize(size.x * s, size.y * s);
    // A layered window starts fully transparent; others start with the background, or black, at
    // full alpha.
    m_backBuffer.fill(m_layered ? 0 : m_background ? kOpaqueBlack | *m_background : kOpaqueBlack);
}

void WindowImplSDL::applyLayeredShape() {
    // Applied only when the back buffer matches the device size pixel for pixel.
    if (!m_window || !SDL_IsShapedWindow(m_window) || m_backBuffer.width() != m_deviceSize.x ||
        m_backBuffer.height() != m_deviceSize.y)
        return;
    // A shaped window shows a pixel or not: what has any alpha shows.
    SDL_Surface* shape = SDL_CreateRGBSurfaceWithFormatFrom(
        m_backBuffer.pixels(), m_backBuffer.width(), m_backBuffer.height(), 32,
        m_backBuffer.width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!shape)
        return;
    SDL_WindowShapeMode mode;
    mode.mode = ShapeModeBinarizeAlpha;
    mode.parameters.binarizationCutoff = 1;
    SDL_SetWindowShape(m_window, shape, &mode);
    // The surface only borrows the back buffer's pixels, so freeing it leaves the buffer intact.
    SDL_FreeSurface(shape);
}

} // namespace Lumo::UIA::DETAIL
