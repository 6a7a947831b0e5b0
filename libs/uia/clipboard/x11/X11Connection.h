#pragma once
// The program's own connection to the X server for the clipboard and
// drag-and-drop. SDL keeps its connection for windows and input; selection
// traffic and the drag protocol run here, away from SDL's event handling:
// a hidden window of this connection owns the selections, receives their
// data and is the source window of the program's drags, and drop targets
// receive the drag messages on proxy windows of this connection.
//
// Events are read on the user-interface thread. A helper thread only
// watches the connection's socket and hands a drain of the queue to the
// application's loop (GP::MainThreadHandOff) when something arrived; the
// handlers registered here then see each event in turn. Waits for an answer
// (waitFor) are bounded and meanwhile serve selection traffic only, so
// drag messages and the program's own events are never handled out of
// order.
//
// X11 types appear as their integer forms (windows, atoms and times are
// unsigned long) so that users of this header need not include Xlib.
#include "uia/clipboard/x11/X11Atoms.h"
#include "uia/window/sdl/SDLSession.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace Lumo::UIA::DETAIL {

class SelectionOwnerX11;

class X11Connection : public SDLSession::tPart {
public:
    using Handler = std::function<bool(_XEvent&)>;

    // A property as read: its type and format, the bytes of a format-8
    // property and the values of a format-32 one.
    struct tProperty {
        unsigned long type = 0;
        int format = 0;
        std::string bytes;
        std::vector<unsigned long> values;
    };

    // Opens the connection on first use, as a part of the SDL session; null
    // outside a session or without an X server. The user-interface thread
    // only.
    static X11Connection* get();
    static bool isOpen();
    // Closes it (Exit_UIA): the clipboard's data goes with it.
    static void close();

    ~X11Connection() override;
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    _XDisplay* display() const { return m_display; }
    unsigned long root() const { return m_root; }
    // The hidden window: selection owner and requestor, drag source.
    unsigned long window() const { return m_window; }
    // The atoms of the protocols spoken here, interned when the connection
    // opened; atom() interns names made at run time.
    const X11Atoms& atoms() const { return m_atoms; }
    unsigned long atom(const std::string& name);
    std::string atomName(unsigned long atom);
    // A time of the server, for taking selections; 0 (any time) when the
    // server does not answer in time.
    unsigned long serverTime();
    // The largest property this connection writes in one piece.
    std::size_t largestPiece() const { return m_largestPiece; }

    SelectionOwnerX11& clipboardOwner();
    SelectionOwnerX11& dragOwner();

    // Handlers see every event until one answers true.
    int addHandler(Handler handler);
    void removeHandler(int id);
    void dispatch(_XEvent& event);
    // Handles every queued event.
    void drain();
    // Sends what is buffered; a drain is scheduled when events wait in the
    // queue.
    void flush();
    // Waits for an event that wanted accepts (handed back in found) until
    // the timeout; false when none came. Selection traffic that arrives
    // meanwhile is handled, everything else waits in the queue.
    bool waitFor(const std::function<bool(const _XEvent&)>& wanted, _XEvent& found,
                 std::chrono::milliseconds timeout);

    // At most maxBytes of a window's property (nothing when it has none or
    // is larger); remove deletes it once read.
    std::optional<tProperty> readProperty(unsigned long window, unsigned long property, bool remove,
                                          std::size_t maxBytes);
    // A property of 32-bit values (atoms, windows, integers) of the type.
    void writeValues(unsigned long window, unsigned long property, unsigned long type,
                     const std::vector<unsigned long>& values);
    // A client message of five 32-bit values about window, of the type (an
    // atom), sent to the window to (the drag-and-drop protocol's messages).
    void sendClientMessage(unsigned long to, unsigned long window, unsigned long type,
                           const std::array<long, 5>& values);

private:
    X11Connection(_XDisplay* display);
    void startWatching();
    void stopWatching();
    void scheduleDrain();

    struct tWatcher;
    _XDisplay* m_display = nullptr;
    unsigned long m_root = 0;
    unsigned long m_window = 0;
    std::size_t m_largestPiece = 0;
    X11Atoms m_atoms;
    std::vector<std::pair<int, Handler>> m_handlers;
    int m_nextHandler = 1;
    bool m_drainScheduled = false;
    std::shared_ptr<bool> m_alive;
    std::unique_ptr<tWatcher> m_watcher;
    std::unique_ptr<SelectionOwnerX11> m_clipboard;
    std::unique_ptr<SelectionOwnerX11> m_drag;
};

} // namespace Lumo::UIA::DETAIL
