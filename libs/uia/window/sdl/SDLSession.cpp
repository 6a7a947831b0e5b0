#include "uia/window/sdl/SDLSession.h"

#include <SDL.h>

#include <atomic>

namespace Lumo::UIA::DETAIL {
namespace {

// The running session. Atomic: the display list and the key table may be
// read off the user-interface thread.
std::atomic<SDLSession*> s_current{nullptr};
// Why the last start could not register the window kinds; a string literal.
std::atomic<const char*> s_startFailure{""};

} // namespace

SDLSession& SDLSession::begin() {
    if (SDLSession* running = s_current.load())
        return *running;
    auto* session = new SDLSession;
    s_current.store(session);
    return *session;
}

void SDLSession::end() {
    delete s_current.exchange(nullptr);
}

SDLSession* SDLSession::current() {
    return s_current.load();
}

const char* SDLSession::startFailure() {
    return s_startFailure.load();
}

void SDLSession::setStartFailure(const char* reason) {
    s_startFailure.store(reason ? reason : "");
}

bool SDLSession::startVideo() {
    if (m_videoStarted)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    m_videoStarted = true;
    return true;
}

void SDLSession::endPart(std::type_index kind) {
    // Taken out before it ends, so that nothing it does meanwhile finds it.
    auto found = m_parts.find(kind);
    if (found == m_parts.end())
        return;
    std::unique_ptr<tPart> ending = std::move(found->second);
    m_parts.erase(found);
}

SDLSession::~SDLSession() {
    // The layers above end first: their parts may still use the video.
    while (!m_parts.empty())
        endPart(m_parts.begin()->first);
    // Cursors belong to the video: freed before it stops.
    for (SDL_Cursor* cursor : m_cursors.made)
        if (cursor)
            SDL_FreeCursor(cursor);
    if (m_videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace Lumo::UIA::DETAIL
