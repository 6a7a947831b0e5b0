/*
 * Runs the program's own X connection for selections and drags. get opens it as a part of the SDL
 * session, installs a process-wide error handler that only traces errors of this display, and
 * creates the hidden window and the two selection owners. A helper thread watches the socket and
 * posts drains to the user-interface thread, which pass each event to the registered handlers;
 * scheduleDrain posts one too after a flush or a wait. waitFor takes only wanted events and
 * selection traffic out of the queue and leaves the rest for the next drain. m_alive lets posted
 * drains notice that the connection is gone.
 */
#include "uia/clipboard/x11/X11Connection.h"

#include "gp/FdWatcher.h"
#include "gp/MainThreadHandOff.h"
#include "gp/Trace.h"
#include "uia/clipboard/x11/SelectionOwnerX11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace Lumo::UIA::DETAIL {
namespace {

using namespace std::chrono;

// Upper bound for largestPiece, even when the server allows larger requests.
constexpr std::size_t kLargestPiece = 256 * 1024;
// How long serverTime waits for its PropertyNotify.
constexpr milliseconds kTimeAnswer{1000};

// The error handler's state: Xlib calls a handler with no data of its own,
// and one handler serves every connection of the process.
Display* g_display = nullptr;
// Kept so that close can put it back and so that errors of other displays still reach it.
XErrorHandler g_previousHandler = nullptr;

// Errors of this connection come from windows of other programs that went
// away (a requestor, a drag's target): the request is void, the program
// goes on. Errors of other connections (SDL's) go where they went before.
int ignoreOwnErrors(Display* display, XErrorEvent* error) {
    // Returning 0 here ends the handling: the error is only traced.
    if (display == g_display) {
        char text[128] = "";
        XGetErrorText(display, error->error_code, text, sizeof text);
        LUMO_TRACE(GP::Trace::eTrace, "X11Connection",
                   "X error \"%s\" (request %d) on resource 0x%lx, ignored\n", text,
                   int(error->request_code), error->resourceid);
        return 0;
    }
    // Without a previous handler the error is dropped.
    return g_previousHandler ? g_previousHandler(display, error) : 0;
}

// The events waitFor lets through while it waits; PropertyNotify is among them because INCR pieces
// and server times arrive that way.
bool isSelectionTraffic(const XEvent& e) {
    return e.type == SelectionRequest || e.type == SelectionClear || e.type == SelectionNotify ||
           e.type == PropertyNotify;
}

struct tWaitContext {
    const std::function<bool(const XEvent&)>* wanted;
};

Bool waitMatches(Display*, XEvent* e, XPointer arg) {
    const auto* context = reinterpret_cast<tWaitContext*>(arg);
    // XCheckIfEvent removes each event this predicate accepts, so wanted events and selection
    // traffic leave the queue while all others stay in order.
    return (*context->wanted)(*e) || isSelectionTraffic(*e) ? True : False;
}

} // namespace

// Watches the socket on a helper thread and hands a drain of the queue to
// the user-interface thread whenever data arrived, one at a time: it waits
// for the drain (or a second) before it looks again.
struct X11Connection::tWatcher {
    GP::FdWatcher watcher;
    std::mutex lock;
    std::condition_variable_any drained;
    bool pending = false;
    std::function<void()> drain; // runs on the user-interface thread

    // Runs on the helper thread when the socket is readable or closed. It posts a drain and then
    // blocks until finishDrain clears pending, the watcher stops or the wait runs out: one second
    // after a successful post, 100 ms after a failed one, so the next try comes soon. Returning
    // false stops the watching.
    bool onReady(GP::FdWatcher::eReady ready) {
        {
            std::lock_guard guard(lock);
            // Raised before posting, so a quick drain cannot clear the flag before it is set.
            pending = true;
        }
        const bool posted = GP::MainThreadHandOff::post(drain);
        if (ready == GP::FdWatcher::eReady::eClosed)
            return false; // the drain meets the closed connection; nothing more to watch
        std::unique_lock guard(lock);
        drained.wait_for(guard, watcher.stopToken(), posted ? seconds(1) : milliseconds(100),
                         [this] { return !pending; });
        return true;
    }

    // Called on the user-interface thread after each posted drain; it wakes onReady so the helper
    // looks at the socket again.
    void finishDrain() {
        {
            std::lock_guard guard(lock);
            pending = false;
        }
        drained.notify_one();
    }
};

// The connection is a part of the SDL session: it lives while the
// user-interface layer runs.
X11Connection* X11Connection::get() {
    SDLSession* session = SDLSession::current();
    if (!session)
        return nullptr;
    if (X11Connection* open = session->part<X11Connection>())
        return open;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    // Set before the handler is installed and before the constructor runs, so errors raised while
    // the window is created already count as this connection's.
    g_display = display;
    XErrorHandler previous = XSetErrorHandler(ignoreOwnErrors);
    // When our handler is still installed from before, it is not kept as the previous one, which
    // would make it call itself.
    if (previous != ignoreOwnErrors)
        g_previousHandler = previous;
    X11Connection& connection =
        session->setPart(std::unique_ptr<X11Connection>(new X11Connection(display)));
    connection.startWatching();
    return &connection;
}

bool X11Connection::isOpen() {
    SDLSession* session = SDLSession::current();
    return session && session->part<X11Connection>();
}

void X11Connection::close() {
    SDLSession* session = SDLSession::current();
    if (!session || !session->part<X11Connection>())
        return;
    session->endPart<X11Connection>();
    g_display = nullptr;
    // Another handler installed meanwhile stays.
    XErrorHandler current = XSetErrorHandler(g_previousHandler);
    // XSetErrorHandler returns what was installed; only when that was ours does the restored
    // previous handler stay.
    if (current != ignoreOwnErrors)
        XSetErrorHandler(current);
    g_previousHandler = nullptr;
}

X11Connection::X11Connection(Display* display)
    : m_display(display), m_root(DefaultRootWindow(display)), m_atoms(X11Atoms::intern(display)),
      m_alive(std::make_shared<bool>()) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = PropertyChangeMask;
    // A 1×1 InputOnly window, off screen, with override-redirect so no window manager manages it;
    // PropertyChangeMask brings the PropertyNotify events of its own properties.
    m_window = XCreateWindow(display, m_root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                             CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    // 0 means the server has no big requests; the plain limit applies then.
    long request = XExtendedMaxRequestSize(display);
    if (request == 0)
        request = XMaxRequestSize(display);
    // A request's size counts 4-byte units, and the property request has
    // a header of its own.
    m_largestPiece = std::min<std::size_t>(kLargestPiece, std::size_t(request) * 4 - 256);
    m_clipboard = std::make_unique<SelectionOwnerX11>(*this, m_atoms.clipboard);
    m_drag = std::make_unique<SelectionOwnerX11>(*this, m_atoms.xdndSelection);
    XFlush(display);
}

X11Connection::~X11Connection() {
    // The helper thread stops first so it posts no new drain, the owners go while window and
    // display still exist, and releasing m_alive turns any drain already posted into a no-op
    // before the display closes.
    stopWatching();
    m_clipboard.reset();
    m_drag.reset();
    m_alive.reset();
    XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
}

void X11Connection::startWatching() {
    m_watcher = std::make_unique<tWatcher>();
    // A posted drain checks m_alive first: once the connection is gone it returns without touching
    // this or m_watcher.
    m_watcher->drain = [alive = std::weak_ptr<bool>(m_alive), this] {
        if (alive.expired())
            return;
        drain();
        m_watcher->finishDrain();
    };
    m_watcher->watcher.start(ConnectionNumber(m_display), [watcher = m_watcher.get()](auto ready) {
        return watcher->onReady(ready);
    });
}

void X11Connection::stopWatching() {
    if (!m_watcher)
        return;
    m_watcher->watcher.stop();
    m_watcher.reset();
}

unsigned long X11Connection::atom(const std::string& name) {
    // Creates the atom when the server does not know the name yet.
    return XInternAtom(m_display, name.c_str(), False);
}

std::string X11Connection::atomName(unsigned long atom) {
    if (atom == None)
        return {};
    char* name = XGetAtomName(m_display, atom);
    std::string text = name ? name : "";
    if (name)
        XFree(name);
    return text;
}

unsigned long X11Connection::serverTime() {
    // An empty append changes nothing but makes the server report the time.
    const Atom stamp = m_atoms.lumoTimestamp;
    XChangeProperty(m_display, m_window, stamp, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    XEvent found;
    const bool answered = waitFor(
        [this, stamp](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.window == m_window &&
                   e.xproperty.atom == stamp;
        },
        found, kTimeAnswer);
    // CurrentTime (0) is returned when no notice came within kTimeAnswer.
    return answered ? found.xproperty.time : CurrentTime;
}

SelectionOwnerX11& X11Connection::clipboardOwner() {
    return *m_clipboard;
}

SelectionOwnerX11& X11Connection::dragOwner() {
    return *m_drag;
}

int X11Connection::addHandler(Handler handler) {
    // Ids count up from 1 and are not handed out twice, so removing an id cannot hit a handler
    // added later.
    m_handlers.emplace_back(m_nextHandler, std::move(handler));
    return m_nextHandler++;
}

void X11Connection::removeHandler(int id) {
    std::erase_if(m_handlers, [id](const auto& entry) { return entry.first == id; });
}

void X11Connection::dispatch(XEvent& event) {
    // A handler may add or remove handlers while it runs.
    const auto handlers = m_handlers;
    for (const auto& [id, handler] : handlers) {
        // A handler removed by an earlier one during this dispatch is skipped; one added during it
        // first sees the next event.
        const bool present =
            std::any_of(m_handlers.begin(), m_handlers.end(),
                        [id = id](const auto& entry) { return entry.first == id; });
        if (present && handler(event))
            return;
    }
}

void X11Connection::drain() {
    // XPending flushes and reads what the socket holds, so events that arrive while handlers run
    // are handled in the same call.
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        dispatch(event);
    }
}

void X11Connection::flush() {
    XFlush(m_display);
    scheduleDrain();
}

void X11Connection::scheduleDrain() {
    // At most one drain is posted at a time, and none when the queue is empty; QueuedAlready
    // counts without reading the socket.
    if (m_drainScheduled || XEventsQueued(m_display, QueuedAlready) == 0)
        return;
    // When the post fails the flag stays false, so the next flush or wait tries again.
    m_drainScheduled = GP::MainThreadHandOff::post([alive = std::weak_ptr<bool>(m_alive), this] {
        if (alive.expired())
            return;
        m_drainScheduled = false;
        drain();
    });
}

bool X11Connection::waitFor(const std::function<bool(const XEvent&)>& wanted, XEvent& found,
                            milliseconds timeout) {
    const auto deadline = steady_clock::now() + timeout;
    tWaitContext context{&wanted};
    // Flushes first so the request the caller just queued reaches the server before its answer is
    // awaited.
    XFlush(m_display);
    for (;;) {
        XEvent event;
        while (
            XCheckIfEvent(m_display, &event, waitMatches, reinterpret_cast<XPointer>(&context))) {
            // Checked again because waitMatches also let selection traffic through; traffic that
            // is not wanted is dispatched at once.
            if (wanted(event)) {
                found = event;
                // Events the wait left in the queue get a drain of their own.
                scheduleDrain();
                return true;
            }
            dispatch(event);
        }
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0) {
            scheduleDrain();
            return false;
        }
        pollfd socket{ConnectionNumber(m_display), POLLIN, 0};
        // Blocks until the socket is readable or the remaining time passes; the loop then checks
        // both again, so the result is not needed.
        poll(&socket, 1, static_cast<int>(left));
        // Reads whatever arrived into Xlib's queue so that the next XCheckIfEvent can see it.
        XEventsQueued(m_display, QueuedAfterReading);
    }
}

std::optional<X11Connection::tProperty> X11Connection::readProperty(unsigned long window,
                                                                    unsigned long property,
                                                                    bool remove,
                                                                    std::size_t maxBytes) {
    tProperty result;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The first request only asks for the type, format and size.
    if (XGetWindowProperty(m_display, window, property, 0, 0, False, AnyPropertyType, &result.type,
                           &result.format, &count, &after, &data) != Success)
        return std::nullopt;
    if (data)
        XFree(data);
    data = nullptr;
    if (result.type == None)
        return std::nullopt;
    // With a length of 0, after is the whole size in bytes; a property that is too large is still
    // deleted when remove was asked.
    if (after > maxBytes) {
        if (remove)
            XDeleteProperty(m_display, window, property);
        return std::nullopt;
    }
    // Lengths go in 4-byte units, rounded up: 10 bytes ask for 3 units.
    const long units = static_cast<long>((after + 3) / 4);
    Atom type = None;
    int format = 0;
    if (XGetWindowProperty(m_display, window, property, 0, units, remove ? True : False,
                           AnyPropertyType, &type, &format, &count, &after, &data) != Success)
        return std::nullopt;
    // after must be 0, meaning the whole property came in this one request.
    if (type != result.type || format != result.format || after != 0) {
        // Changed between the two requests: not a piece to trust.
        if (data)
            XFree(data);
        if (remove)
            XDeleteProperty(m_display, window, property);
        return std::nullopt;
    }
    if (data && format == 8) {
        result.bytes.assign(reinterpret_cast<const char*>(data), count);
    } else if (data && format == 16) {
        // Format-16 items are kept as raw shorts in bytes.
        result.bytes.assign(reinterpret_cast<const char*>(data), count * sizeof(short));
    } else if (data && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        result.values.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return result;
}

void X11Connection::writeValues(unsigned long window, unsigned long property, unsigned long type,
                                const std::vector<unsigned long>& values) {
    // Format 32 with a vector of unsigned long matches Xlib's rule that 32-bit data is passed as
    // longs.
    XChangeProperty(m_display, window, property, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
}

void X11Connection::sendClientMessage(unsigned long to, unsigned long window, unsigned long type,
                                      const std::array<long, 5>& values) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.display = m_display;
    message.xclient.window = window;
    message.xclient.message_type = type;
    message.xclient.format = 32;
    for (std::size_t i = 0; i < values.size(); ++i)
        message.xclient.data.l[i] = values[i];
    // With propagate False and an empty event mask, the message goes to the client that created
    // the window to.
    XSendEvent(m_display, to, False, NoEventMask, &message);
}

} // namespace Lumo::UIA::DETAIL
