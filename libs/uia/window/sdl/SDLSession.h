#pragma once
// The window layer's SDL session: the one owner of what the SDL half keeps
// while the user-interface layer runs. Init_UIA begins it and Exit_UIA ends
// it; the SDL files reach it through current(), null outside a session. The
// tables keep their own interfaces (WindowRegistrySDL, DisplayList,
// KeyTable, CursorTable, WindowClass, NativeX11) and keep their state here,
// so an ended session leaves nothing behind for the next one. A layer above
// keeps its own part of the session here too (the clipboard's X11
// connection), ended before the session's own state.
#include "uia/window/DisplayList.h"
#include "uia/window/sdl/CursorTable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

union SDL_Event;
struct SDL_Cursor;

namespace Lumo::UIA::DETAIL {

class WindowImplSDL;

class SDLSession {
public:
    // The windows by SDL window id, whether one of them has the focus, and
    // the filter a running drag puts in front of the input (WindowRegistrySDL).
    struct tWindows {
        std::map<std::uint32_t, WindowImplSDL*> byId;
        bool appActive = false;
        std::function<bool(const SDL_Event&)> inputFilter;
    };
    // The desktop's displays and the union of their bounds (DisplayList).
    struct tDisplays {
        std::mutex mutex;
        std::vector<DisplayList::tDisplay> list;
        DisplayList::tRect all;
    };
    // SDL key code → toolkit key code (KeyTable), and the modifier state as
    // of the last key event handled: SDL_GetModState reads the state after
    // every event queued so far, which may be ahead of the event at hand.
    struct tKeys {
        std::mutex mutex;
        std::unordered_map<std::int32_t, std::uint32_t> table;
        std::optional<std::uint16_t> lastModifiers;
    };
    // The system cursors, each made on its first use (CursorTable).
    struct tCursors {
        std::mutex mutex;
        bool loaded = false;
        std::array<SDL_Cursor*, CursorTable::kCount> made{};
        std::array<bool, CursorTable::kCount> tried{};
    };
    // Xlib's error handler as it was before SDL's video started (an
    // XErrorHandler, kept as a plain function pointer so this header needs
    // no Xlib).
    using tErrorHandler = void (*)();
    // A part of the session that a layer above owns through it: one of each
    // kind, made by that layer, ended when the session ends (first) or when
    // the layer ends it.
    class tPart {
    public:
        virtual ~tPart() = default;
    };

    // Makes the session when none runs; the running one otherwise.
    static SDLSession& begin();
    // Frees the cursors, stops SDL's video when the session started it, and
    // forgets everything else. Harmless without a session.
    static void end();
    static SDLSession* current();

    // Why the window kinds could not be registered at the last start ("" when
    // they could). Kept past the end of the session, so that a window
    // created after a failed start says why it cannot be made.
    static const char* startFailure();
    static void setStartFailure(const char* reason);

    SDLSession(const SDLSession&) = delete;
    SDLSession& operator=(const SDLSession&) = delete;

    // Starts SDL's video subsystem; false (SDL's error says why) when it
    // cannot start.
    bool startVideo();

    tWindows& windows() { return m_windows; }
    tDisplays& displays() { return m_displays; }
    tKeys& keys() { return m_keys; }
    tCursors& cursors() { return m_cursors; }
    bool windowClassesRegistered() const { return m_windowClassesRegistered; }
    void setWindowClassesRegistered(bool registered) { m_windowClassesRegistered = registered; }
    std::optional<tErrorHandler> errorHandlerBeforeVideo() const { return m_beforeVideo; }
    void setErrorHandlerBeforeVideo(tErrorHandler handler) { m_beforeVideo = handler; }

    template <typename T> T* part() const {
        auto found = m_parts.find(typeid(T));
        return found == m_parts.end() ? nullptr : static_cast<T*>(found->second.get());
    }
    template <typename T> T& setPart(std::unique_ptr<T> part) {
        T& kept = *part;
        m_parts[typeid(T)] = std::move(part);
        return kept;
    }
    // Ends the part of that kind; harmless without one.
    template <typename T> void endPart() { endPart(typeid(T)); }

private:
    SDLSession() = default;
    ~SDLSession();
    void endPart(std::type_index kind);

    bool m_videoStarted = false;
    bool m_windowClassesRegistered = false;
    std::optional<tErrorHandler> m_beforeVideo;
    tWindows m_windows;
    tDisplays m_displays;
    tKeys m_keys;
    tCursors m_cursors;
    std::map<std::type_index, std::unique_ptr<tPart>> m_parts;
};

} // namespace Lumo::UIA::DETAIL
