// A misbehaving owner of the CLIPBOARD selection for the clipboard tests,
// written on Xlib alone. It takes the clipboard, prints "ready" and then
// answers requests the way the mode (first argument) says, until it loses
// the selection or a minute has passed:
//   silent       never answers
//   wrong-format answers UTF8_STRING with 32-bit items
//   cut-incr     starts an incremental transfer, sends one piece, stops
//   endless-incr starts an incremental transfer and sends one byte for
//                every piece asked for; it ends the transfer only after ten
//                seconds, long after a reader should have given up
//   no-targets   refuses TARGETS, answers UTF8_STRING with "plain"
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

Display* d = nullptr;
Window w = None;

Atom atom(const char* name) {
    return XInternAtom(d, name, False);
}

void reply(const XSelectionRequestEvent& r, Atom property) {
    XEvent e{};
    e.xselection.type = SelectionNotify;
    e.xselection.requestor = r.requestor;
    e.xselection.selection = r.selection;
    e.xselection.target = r.target;
    e.xselection.property = property;
    e.xselection.time = r.time;
    XSendEvent(d, r.requestor, False, NoEventMask, &e);
    XFlush(d);
}

void startIncr(const XSelectionRequestEvent& r) {
    long size = 1 << 20;
    XSelectInput(d, r.requestor, PropertyChangeMask);
    XChangeProperty(d, r.requestor, r.property, atom("INCR"), 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&size), 1);
    reply(r, r.property);
}

// Waits up to 100 ms for the requestor to delete the property: its request
// for the next piece.
bool pieceAskedFor(const XSelectionRequestEvent& r) {
    if (!XPending(d)) {
        pollfd socket{ConnectionNumber(d), POLLIN, 0};
        ::poll(&socket, 1, 100);
        if (!XPending(d))
            return false;
    }
    XEvent p;
    XNextEvent(d, &p);
    return p.type == PropertyNotify && p.xproperty.state == PropertyDelete &&
           p.xproperty.window == r.requestor && p.xproperty.atom == r.property;
}

void sendPiece(const XSelectionRequestEvent& r, const std::string& piece) {
    XChangeProperty(d, r.requestor, r.property, atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(piece.data()), int(piece.size()));
    XFlush(d);
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    d = XOpenDisplay(nullptr);
    if (!d)
        return 2;
    w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, atom("CLIPBOARD"), w, CurrentTime);
    if (XGetSelectionOwner(d, atom("CLIPBOARD")) != w)
        return 3;
    std::printf("ready\n");
    std::fflush(stdout);

    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < end) {
        if (!XPending(d)) {
            pollfd socket{ConnectionNumber(d), POLLIN, 0};
            ::poll(&socket, 1, 100);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == SelectionClear)
            break;
        if (e.type != SelectionRequest || mode == "silent")
            continue;
        const XSelectionRequestEvent& r = e.xselectionrequest;
        if (r.target == atom("TARGETS")) {
            if (mode == "no-targets") {
                reply(r, None);
                continue;
            }
            Atom targets[] = {atom("TARGETS"), atom("UTF8_STRING")};
            XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(targets), 2);
            reply(r, r.property);
        } else if (r.target == atom("UTF8_STRING")) {
            if (mode == "wrong-format") {
                long items[] = {0x41, 0x42};
                XChangeProperty(d, r.requestor, r.property, atom("UTF8_STRING"), 32,
                                PropModeReplace, reinterpret_cast<unsigned char*>(items), 2);
            } else if (mode == "endless-incr") {
                startIncr(r);
                const auto start = std::chrono::steady_clock::now();
                while (std::chrono::steady_clock::now() - start < std::chrono::seconds(15)) {
                    if (!pieceAskedFor(r))
                        continue;
                    const bool more =
                        std::chrono::steady_clock::now() - start < std::chrono::seconds(10);
                    sendPiece(r, more ? "x" : "");
                    if (!more)
                        break;
                }
                continue;
            } else if (mode == "cut-incr") {
                startIncr(r);
                // The first deletion asks for the first piece; the second
                // asks for more, which never comes.
                while (!pieceAskedFor(r)) {
                }
                sendPiece(r, "first piece only");
                continue;
            } else {
                static const char plain[] = "plain";
                XChangeProperty(d, r.requestor, r.property, atom("UTF8_STRING"), 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(plain), 5);
            }
            reply(r, r.property);
        } else {
            reply(r, None);
        }
    }
    XCloseDisplay(d);
    return 0;
}
