/*
 * Reads SDL's displays into the SDL session. Each display keeps its full bounds and its usable
 * area as left/top/right/bottom rectangles. The list is sorted by left edge, then top, and stored
 * with the union of all bounds. Readers copy the values under the session's display mutex. Every
 * call does nothing or returns empty when there is no session.
 */
#include "uia/window/DisplayList.h"

#include "uia/window/sdl/SDLSession.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>

namespace Lumo::UIA {
namespace {

using DETAIL::SDLSession;

DisplayList::tRect fromSdl(const SDL_Rect& r) {
    // SDL gives a size; this stores exclusive right and bottom edges: {10,20,100,50} becomes
    // {10,20,110,70}.
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

} // namespace

void DisplayList::refresh() {
    std::vector<tDisplay> displays;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        int count = SDL_GetNumVideoDisplays();
        for (int i = 0; i < count; ++i) {
            SDL_Rect bounds, usable;
            // A display whose bounds cannot be read is left out of the list.
            if (SDL_GetDisplayBounds(i, &bounds) != 0)
                continue;
            // Without a usable area, the whole display counts as usable.
            if (SDL_GetDisplayUsableBounds(i, &usable) != 0)
                usable = bounds;
            displays.push_back({fromSdl(bounds), fromSdl(usable)});
        }
    }
    std::sort(displays.begin(), displays.end(), [](const tDisplay& a, const tDisplay& b) {
        return a.bounds.left != b.bounds.left ? a.bounds.left < b.bounds.left
                                              : a.bounds.top < b.bounds.top;
    });
    tRect all;
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const tRect& b = displays[i].bounds;
        // The first display seeds the union; with no displays the union stays default-constructed.
        all = i == 0 ? b
                     : tRect{std::min(all.left, b.left), std::min(all.top, b.top),
                             std::max(all.right, b.right), std::max(all.bottom, b.bottom)};
    }
    SDLSession* session = SDLSession::current();
    // Without a session the gathered list is discarded.
    if (!session)
        return;
    std::lock_guard lock(session->displays().mutex);
    session->displays().list = std::move(displays);
    session->displays().all = all;
}

void DisplayList::clear() {
    SDLSession* session = SDLSession::current();
    if (!session)
        return;
    std::lock_guard lock(session->displays().mutex);
    session->displays().list.clear();
    session->displays().all = {};
}

std::vector<DisplayList::tDisplay> DisplayList::displays() {
    SDLSession* session = SDLSession::current();
    if (!session)
        return {};
    std::lock_guard lock(session->displays().mutex);
    return session->displays().list;
}

DisplayList::tRect DisplayList::unionOfBounds() {
    SDLSession* session = SDLSession::current();
    if (!session)
        return {};
    std::lock_guard lock(session->displays().mutex);
    return session->displays().all;
}

} // namespace Lumo::UIA
