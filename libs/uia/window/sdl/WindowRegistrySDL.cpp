/*
 * Routes each SDL event the loop hands in. An installed input filter sees mouse and keyboard
 * events first. Events that name a registered window go to that window's handleSdlEvent, and
 * events that name none are handled for the application. The window map, the application's active
 * flag and the filter all live in the current SDLSession, so outside a session every operation
 * does nothing or returns empty. A window's focus events then update the active flag; a loss of
 * focus is only judged one posted turn later.
 */
#include "uia/window/sdl/WindowRegistrySDL.h"

#include "uia/loop/EventTypes.h"
#include "uia/window/DisplayList.h"
#include "uia/window/IWindowHost.h"
#include "uia/window/sdl/KeyTable.h"
#include "uia/window/sdl/SDLSession.h"
#include "uia/window/sdl/WindowImplSDL.h"

#include <SDL.h>

#include <map>
#include <optional>

namespace Lumo::UIA::DETAIL {
namespace {

// The session's windows; null outside a session.
SDLSession::tWindows* windows() {
    // Looked up on every call, so the registry always follows whichever session is current instead
    // of keeping its own map.
    SDLSession* session = SDLSession::current();
    return session ? &session->windows() : nullptr;
}

// These are the only event types offered to the input filter; window, display and application
// events bypass it.
bool isInput(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        return true;
    default:
        return false;
    }
}

// The window an event is meant for, if it names one.
std::optional<std::uint32_t> windowOf(const SDL_Event& e) {
    // Only event types that carry a windowID are mapped. The id may name an unregistered window,
    // and dispatch then drops the event.
    switch (e.type) {
    case SDL_WINDOWEVENT:
        return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return e.key.windowID;
    case SDL_TEXTINPUT:
        return e.text.windowID;
    case SDL_TEXTEDITING:
        return e.edit.windowID;
    case SDL_MOUSEMOTION:
        return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return e.button.windowID;
    case SDL_MOUSEWHEEL:
        return e.wheel.windowID;
    default:
        return std::nullopt;
    }
}

void sendToApplication(std::uint32_t type) {
    if (IWindowHost* host = IWindowHost::current())
        host->sendEvent(type, nullptr);
}

bool anyWindowHasFocus(const SDLSession::tWindows& all) {
    // True only when SDL's keyboard focus is a window registered in this session.
    SDL_Window* focus = SDL_GetKeyboardFocus();
    return focus && all.byId.count(SDL_GetWindowID(focus));
}

void followActivation(const SDL_WindowEvent& e) {
    SDLSession::tWindows* all = windows();
    if (!all)
        return;
    // Activation is reported only on the change from inactive, so focus moving between windows
    // sends no second activation.
    if (e.event == SDL_WINDOWEVENT_FOCUS_GAINED && !all->appActive) {
        all->appActive = true;
        sendToApplication(Events::kAppActivated);
    } else if (e.event == SDL_WINDOWEVENT_FOCUS_LOST && all->appActive) {
        // Moving the focus between two of our windows loses it here first;
        // the application is inactive only if no window has it a turn later.
        auto check = [] {
            SDLSession::tWindows* now = windows();
            if (now && now->appActive && !anyWindowHasFocus(*now)) {
                now->appActive = false;
                sendToApplication(Events::kAppDeactivated);
            }
        };
        // Without a host there is no later turn, so the check runs at once.
        if (IWindowHost* host = IWindowHost::current())
            host->postToMainThread(check);
        else
            check();
    }
}

void applicationEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_DISPLAYEVENT:
        DisplayList::refresh();
        // The loop runs over a copy of the map and checks each id again, so a window removed by an
        // earlier refreshMonitor is skipped and not used.
        if (SDLSession::tWindows* all = windows())
            for (auto& [id, window] : std::map(all->byId))
                if (all->byId.count(id)) // a refresh may destroy other windows
                    window->refreshMonitor();
        sendToApplication(Events::kDisplaysChanged);
        break;
    case SDL_KEYMAPCHANGED:
        // The key table is rebuilt whenever SDL reports a new key map.
        KeyTable::build();
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        if (IWindowHost* host = IWindowHost::current())
            host->onSuspend();
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        if (IWindowHost* host = IWindowHost::current())
            host->onResume();
        break;
    default:
        break;
    }
}

} // namespace

void WindowRegistrySDL::add(std::uint32_t id, WindowImplSDL* window) {
    if (SDLSession::tWindows* all = windows())
        all->byId[id] = window;
}

void WindowRegistrySDL::remove(std::uint32_t id) {
    SDLSession::tWindows* all = windows();
    if (!all)
        return;
    all->byId.erase(id);
    // With no windows left the application counts as inactive, so the next gain of focus sends
    // activation again.
    if (all->byId.empty())
        all->appActive = false;
}

WindowImplSDL* WindowRegistrySDL::find(std::uint32_t id) {
    SDLSession::tWindows* all = windows();
    if (!all)
        return nullptr;
    auto it = all->byId.find(id);
    return it == all->byId.end() ? nullptr : it->second;
}

std::size_t WindowRegistrySDL::count() {
    SDLSession::tWindows* all = windows();
    return all ? all->byId.size() : 0;
}

void WindowRegistrySDL::setInputFilter(std::function<bool(const SDL_Event&)> filter) {
    if (SDLSession::tWindows* all = windows())
        all->inputFilter = std::move(filter);
}

void WindowRegistrySDL::dispatch(const SDL_Event& event) {
    SDLSession::tWindows* all = windows();
    if (all && all->inputFilter && isInput(event)) {
        auto filter = all->inputFilter; // it may remove itself
        // A filter that returns true consumes the event; the windows never see it.
        if (filter(event))
            return;
    }
    auto id = windowOf(event);
    // Events that name no window, such as display and key-map changes, go to the application
    // handling.
    if (!id) {
        applicationEvent(event);
        return;
    }
    if (WindowImplSDL* window = find(*id)) {
        window->handleSdlEvent(event); // may delete the window
        // followActivation reads only the event, so it still runs after handleSdlEvent has deleted
        // the window.
        if (event.type == SDL_WINDOWEVENT)
            followActivation(event.window);
    }
}

} // namespace Lumo::UIA::DETAIL
