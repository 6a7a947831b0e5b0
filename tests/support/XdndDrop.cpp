/*
 * Plays the source side of one XDND drag from a connection of the test's own. dropOnWindow opens
 * the display and runs a Drag, which makes a hidden source window, takes XdndSelection and sends
 * enter and position. Depending on the status reply it then sends drop or leave, and after a drop
 * it reads the finished reply. While it waits for each reply, it answers the target's selection
 * requests with the offered data and records in the outcome what the target asked and answered.
 */
#include "support/XdndDrop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <chrono>

namespace WindowTestSupport {
namespace {

using Clock = std::chrono::steady_clock;

// Highest protocol version offered; the enter message carries the lower of this and the target's.
constexpr long kVersion = 5;
// Limit for each awaited reply, so a drop whose two replies both come late may take up to twice
// this.
constexpr auto kPatience = std::chrono::seconds(20);

class Drag {
public:
    Drag(Display* d, Window target, const std::string& type, const std::string& data)
        : m_d(d), m_target(target), m_data(data) {
        m_type = atom(type.c_str());
        m_source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    }
    ~Drag() { XDestroyWindow(m_d, m_source); }

    tDropOutcome run(int x, int y) {
        tDropOutcome outcome;
        const long version = targetVersion();
        // No usable XdndAware property means the target takes no drops, and every outcome field
        // stays false.
        if (version == 0)
            return outcome;
        // A target names its proxy, which gets the messages in its place.
        const Window proxy = windowProperty(m_target, "XdndProxy");
        m_to = proxy ? proxy : m_target;
        // Makes the target's requests to convert XdndSelection come to this connection, where
        // awaitMessage serves them.
        XSetSelectionOwner(m_d, atom("XdndSelection"), m_source, CurrentTime);

        int rootX = 0, rootY = 0;
        Window child = None;
        XTranslateCoordinates(m_d, m_target, DefaultRootWindow(m_d), x, y, &rootX, &rootY, &child);
        // Bits 24 and up of l[1] hold the version; bit 0 left clear says the types are in l[2..4],
        // and here only l[2] is used.
        send("XdndEnter", {long(m_source), std::min(version, kVersion) << 24, long(m_type), 0, 0});
        // l[2] packs root x above y: (300, 40) gives 300 << 16 | 40 = 19660840; l[4] is the action
        // asked for.
        send("XdndPosition", {long(m_source), 0, long(rootX) << 16 | rootY, CurrentTime,
                              long(atom("XdndActionCopy"))});
        XClientMessageEvent status{};
        if (!awaitMessage("XdndStatus", status, outcome))
            return outcome;
        outcome.accepted = status.data.l[1] & 1;
        if (!outcome.accepted) {
            // Leave tells the target the drag is over, so it drops its state for this source.
            send("XdndLeave", {long(m_source), 0, 0, 0, 0});
            return outcome;
        }
        send("XdndDrop", {long(m_source), 0, CurrentTime, 0, 0});
        XClientMessageEvent finished{};
        if (!awaitMessage("XdndFinished", finished, outcome))
            return outcome;
        outcome.finished = true;
        // In XdndFinished, bit 0 of l[1] says the drop was performed and l[2] names the action
        // atom, None when there is none.
        outcome.performed = finished.data.l[1] & 1;
        if (finished.data.l[2] != None) {
            char* name = XGetAtomName(m_d, Atom(finished.data.l[2]));
            outcome.action = name ? name : "";
            if (name)
                XFree(name);
        }
        return outcome;
    }

private:
    Atom atom(const char* name) { return XInternAtom(m_d, name, False); }

    long targetVersion() {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* value = nullptr;
        long version = 0;
        // Reads a single 32-bit atom item; Xlib hands format-32 data back as longs, hence the long
        // read. A missing property, another format or another count leaves version 0.
        if (XGetWindowProperty(m_d, m_target, atom("XdndAware"), 0, 1, False, XA_ATOM, &type,
                               &format, &count, &after, &value) == Success &&
            value && format == 32 && count == 1)
            version = *reinterpret_cast<long*>(value);
        if (value)
            XFree(value);
        return version;
    }

    Window windowProperty(Window window, const char* name) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* value = nullptr;
        Window found = None;
        if (XGetWindowProperty(m_d, window, atom(name), 0, 1, False, XA_WINDOW, &type, &format,
                               &count, &after, &value) == Success &&
            value && format == 32 && count == 1)
            found = Window(*reinterpret_cast<long*>(value));
        if (value)
            XFree(value);
        return found;
    }

    // The message names the target window, wherever it is sent.
    void send(const char* type, std::initializer_list<long> values) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = m_target;
        e.xclient.message_type = atom(type);
        e.xclient.format = 32;
        std::copy(values.begin(), values.end(), e.xclient.data.l);
        // With an empty event mask, XSendEvent delivers to the client that created m_to, whichever
        // window that is.
        XSendEvent(m_d, m_to, False, NoEventMask, &e);
        XFlush(m_d);
    }

    // Serves requests for the data meanwhile.
    bool awaitMessage(const char* type, XClientMessageEvent& message, tDropOutcome& outcome) {
        const Atom wanted = atom(type);
        const auto end = Clock::now() + kPatience;
        while (Clock::now() < end) {
            // When nothing is queued, it waits up to 50 ms on the socket instead of spinning, then
            // checks the deadline again.
            if (!XPending(m_d)) {
                pollfd socket{ConnectionNumber(m_d), POLLIN, 0};
                ::poll(&socket, 1, 50);
                continue;
            }
            XEvent e;
            XNextEvent(m_d, &e);
            if (e.type == SelectionRequest) {
                // Only a request for the offered type counts as asking for the data; a TARGETS
                // request does not.
                outcome.dataAsked = outcome.dataAsked || e.xselectionrequest.target == m_type;
                serve(e.xselectionrequest);
            } else if (e.type == ClientMessage && e.xclient.message_type == wanted) {
                message = e.xclient;
                return true;
            }
        }
        return false;
    }

    void serve(const XSelectionRequestEvent& r) {
        // A requestor that gives no property gets the reply in a property named by the target, as
        // older clients expect.
        Atom property = r.property != None ? r.property : r.target;
        if (r.target == m_type) {
            XChangeProperty(m_d, r.requestor, property, m_type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(m_data.data()),
                            int(m_data.size()));
        } else if (r.target == atom("TARGETS")) {
            const long targets[] = {long(atom("TARGETS")), long(m_type)};
            XChangeProperty(m_d, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets), 2);
        } else {
            // An unsupported target is refused by a notify whose property is None.
            property = None;
        }
        XEvent e{};
        e.xselection.type = SelectionNotify;
        e.xselection.requestor = r.requestor;
        e.xselection.selection = r.selection;
        e.xselection.target = r.target;
        e.xselection.property = property;
        e.xselection.time = r.time;
        XSendEvent(m_d, r.requestor, False, NoEventMask, &e);
        XFlush(m_d);
    }

    Display* m_d;
    Window m_target;
    Window m_to = None;
    Window m_source = None;
    Atom m_type = None;
    std::string m_data;
};

} // namespace

tDropOutcome dropOnWindow(unsigned long window, int x, int y, const std::string& type,
                          const std::string& data) {
    // A separate connection keeps the drag's events apart from the test's own; when no display
    // opens, the outcome is all false.
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return {};
    tDropOutcome outcome;
    {
        // The scope ends the Drag, and with it its source window, before the connection closes.
        Drag drag(d, window, type, data);
        outcome = drag.run(x, y);
    }
    XCloseDisplay(d);
    return outcome;
}

} // namespace WindowTestSupport
