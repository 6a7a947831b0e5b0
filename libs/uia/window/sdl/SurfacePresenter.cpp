/*
 * Copies back-buffer rectangles into the SDL window surface and asks SDL to update only those
 * rectangles. present maps each rectangle to device pixels through toDevice, clips it to the
 * surface, fills it through copyRect, and collects it for one SDL_UpdateWindowSurfaceRects call.
 * copyRect copies rows directly, samples the nearest pixel when scaling, optionally premultiplies
 * alpha, and converts through SDL_ConvertPixels for other surface formats. m_row and m_updated are
 * reused between calls.
 */
#include "uia/window/sdl/SurfacePresenter.h"

#include "uia/picture/Picture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Lumo::UIA::DETAIL {
namespace {

// Surfaces whose pixels are laid out like a picture's (blue, green, red,
// then alpha or padding in memory).
bool sameLayout(std::uint32_t format) {
    // Both formats are four bytes per pixel, which the direct copies rely on.
    return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
}

// Integer division truncates: 0x80FF4020 gives a = 128, r = 255*128/255 = 0x80, g = 64*128/255 =
// 0x20, b = 32*128/255 = 0x10, so 0x80802010.
std::uint32_t premultiplied(std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    const std::uint32_t r = ((p >> 16) & 0xFF) * a / 255;
    const std::uint32_t g = ((p >> 8) & 0xFF) * a / 255;
    const std::uint32_t b = (p & 0xFF) * a / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

} // namespace

GP::Rect SurfacePresenter::toDevice(const GP::Rect& r, float ratio) {
    if (ratio == 1.0f)
        return r;
    // Low edges are floored and high edges ceiled, so the device rectangle covers every partly
    // touched pixel: ratio 1.5 turns {1,1,3,3} into {1,1,5,5}.
    auto lo = [ratio](std::int32_t v) { return std::int32_t(std::floor(double(v) * ratio)); };
    auto hi = [ratio](std::int32_t v) { return std::int32_t(std::ceil(double(v) * ratio)); };
    return {lo(r.left), lo(r.top), hi(r.right), hi(r.bottom)};
}

void SurfacePresenter::copyRect(const Picture& source, SDL_Surface* surface, const GP::Rect& device,
                                float ratio, bool premultiply) {
    const std::int32_t width = device.right - device.left;
    const bool direct = sameLayout(surface->format->format);
    if (direct && ratio == 1.0f && !premultiply) {
        // The common case: rows go straight from the back buffer.
        for (std::int32_t y = device.top; y < device.bottom; ++y)
            std::memcpy(static_cast<unsigned char*>(surface->pixels) +
                            std::size_t(y) * surface->pitch + std::size_t(device.left) * 4,
                        source.row(y) + device.left, std::size_t(width) * 4);
        return;
    }
    // The row buffer is a member so that each call reuses its storage.
    m_row.resize(std::size_t(width) * 4);
    auto* row = reinterpret_cast<std::uint32_t*>(m_row.data());
    const double inverse = 1.0 / ratio;
    for (std::int32_t y = device.top; y < device.bottom; ++y) {
        // Each device pixel samples the back-buffer pixel under its centre: at ratio 2, device row
        // 3 gives (3.5 * 0.5) = 1.75, so source row 1.
        std::int32_t sy = ratio == 1.0f ? y : std::int32_t((y + 0.5) * inverse);
        // The ceiled device edges can reach past the back buffer, so the sample is clamped into
        // it.
        sy = std::clamp(sy, 0, source.height() - 1);
        const std::uint32_t* from = source.row(sy);
        if (ratio == 1.0f) {
            std::memcpy(row, from + device.left, m_row.size());
        } else {
            for (std::int32_t x = 0; x < width; ++x) {
                std::int32_t sx = std::int32_t((device.left + x + 0.5) * inverse);
                row[x] = from[std::clamp(sx, 0, source.width() - 1)];
            }
        }
        // Premultiplying runs after sampling, so only the pixels written are converted.
        if (premultiply)
            for (std::int32_t x = 0; x < width; ++x)
                row[x] = premultiplied(row[x]);
        auto* to = static_cast<unsigned char*>(surface->pixels) + std::size_t(y) * surface->pitch;
        // Other surface formats get the ARGB8888 row converted into their own format, offset by
        // their bytes per pixel.
        if (direct)
            std::memcpy(to + std::size_t(device.left) * 4, row, m_row.size());
        else
            SDL_ConvertPixels(
                width, 1, SDL_PIXELFORMAT_ARGB8888, row, width * 4, surface->format->format,
                to + std::size_t(device.left) * surface->format->BytesPerPixel, surface->pitch);
    }
}

bool SurfacePresenter::present(const Picture& backBuffer, const std::vector<GP::Rect>& rects,
                               float ratio, bool premultiply) {
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    // An empty back buffer also gives false, before the surface is locked.
    if (!surface || backBuffer.width() <= 0 || backBuffer.height() <= 0)
        return false;
    std::vector<SDL_Rect>& updated = m_updated;
    updated.clear();
    const GP::Rect whole{0, 0, surface->w, surface->h};
    // Surfaces that need locking must be locked while their pixels are written, and unlocked
    // before SDL updates the window.
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    for (const GP::Rect& rect : rects) {
        // Rectangles are clipped to the surface, since the back buffer may be larger than the
        // window surface; rectangles wholly outside it are skipped.
        GP::Rect device = toDevice(rect, ratio).intersection(whole);
        if (device.isEmpty())
            continue;
        copyRect(backBuffer, surface, device, ratio, premultiply);
        updated.push_back(
            {device.left, device.top, device.right - device.left, device.bottom - device.top});
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    // With nothing to update, SDL is not called and the result is true.
    if (updated.empty())
        return true;
    return SDL_UpdateWindowSurfaceRects(m_window, updated.data(), int(updated.size())) == 0;
}

bool SurfacePresenter::presentAll(const Picture& backBuffer, float ratio, bool premultiply) {
    // The whole back buffer is passed as one rectangle; present clips it to the surface.
    return present(backBuffer, {GP::Rect{0, 0, backBuffer.width(), backBuffer.height()}}, ratio,
                   premultiply);
}

} // namespace Lumo::UIA::DETAIL
