#pragma once
// Routes SDL events to the windows: every event that names a window goes to
// that window; display changes, key-map changes and the session's
// suspend/resume go to the application. Also turns the windows' focus into
// the application's activation events (10000 when one of its windows gains
// the focus after none had it, 10001 when none has it any more). The
// windows belong to the SDL session; outside one there are none, and the
// events that name no window still reach the application.
#include <cstddef>
#include <cstdint>
#include <functional>

union SDL_Event;

namespace Lumo::UIA::DETAIL {

class WindowImplSDL;

class WindowRegistrySDL {
public:
    static void add(std::uint32_t sdlWindowId, WindowImplSDL* window);
    static void remove(std::uint32_t sdlWindowId);
    static WindowImplSDL* find(std::uint32_t sdlWindowId);
    static std::size_t count();
    // The application's loop hands every SDL event here.
    static void dispatch(const SDL_Event& event);
    // While a filter is set (a drag runs), every mouse and keyboard event is
    // offered to it first; what it takes does not reach the windows. Null
    // removes it.
    static void setInputFilter(std::function<bool(const SDL_Event&)> filter);
};

} // namespace Lumo::UIA::DETAIL
