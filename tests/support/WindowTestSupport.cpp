/*
 * Gives window tests their own Xlib connection to inspect and drive what the SDL window layer
 * shows: window images, sizes, size hints, icons, the cursor, spare keycodes, delete requests and
 * the resource database. Recorder stores each event its window handles, with the mouse capture
 * state at that moment. It then lets an optional answer consume the event, or passes it on to the
 * base window. The free helpers find a window's X11 id, build creation parameters and compare
 * pictures. Constructing an XServer installs a process-wide error handler that turns errors on
 * that connection into test failures.
 */
#include "support/WindowTestSupport.h"

#include "uia/loop/EventTypes.h"
#include "uia/window/sdl/WindowImplSDL.h"

// Before Xlib, whose macros (None, Bool) clash with GoogleTest's names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

using namespace Lumo::UIA;

namespace WindowTestSupport {

namespace {

// An X error on the test's connection fails the check that caused it
// instead of ending the process (Xlib's default). Errors on SDL's
// connections are let pass, as the window layer's own handler does (a
// wake-up sent to a window just destroyed).
Display* g_testDisplay = nullptr;

int recordError(Display* display, XErrorEvent* error) {
    if (display != g_testDisplay)
        return 0;
    // ADD_FAILURE is non-fatal, and returning 0 lets Xlib go on, so the test continues past the
    // failed request.
    ADD_FAILURE() << "X error " << int(error->error_code) << " for request "
                  << int(error->request_code) << " on resource 0x" << std::hex << error->resourceid;
    return 0;
}

} // namespace

XServer::XServer() : m_display(XOpenDisplay(nullptr)) {
    // A later XServer replaces this display, after which errors on an earlier connection are
    // ignored.
    g_testDisplay = m_display;
    XSetErrorHandler(recordError);
}

XServer::~XServer() {
    if (m_display)
        XCloseDisplay(m_display);
}

std::unique_ptr<Picture> XServer::image(unsigned long window) {
    auto [width, height] = size(window);
    XImage* image =
        XGetImage(m_display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return nullptr;
    auto picture = std::make_unique<Picture>();
    picture->resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->setPixel(x, y, 0xFF000000 | (XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    return picture;
}

std::pair<int, int> XServer::size(unsigned long window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes))
        return {0, 0};
    return {attributes.width, attributes.height};
}

std::optional<XServer::tSizeHints> XServer::sizeHints(unsigned long window) {
    XSizeHints hints;
    long supplied = 0;
    if (!XGetWMNormalHints(m_display, window, &hints, &supplied))
        return std::nullopt;
    tSizeHints h;
    // The min and max fields are copied even when their flags are absent; only hasMin and hasMax
    // tell whether they apply.
    h.hasMin = hints.flags & PMinSize;
    h.hasMax = hints.flags & PMaxSize;
    h.minWidth = hints.min_width;
    h.minHeight = hints.min_height;
    h.maxWidth = hints.max_width;
    h.maxHeight = hints.max_height;
    return h;
}

bool XServer::addKeys(const std::vector<unsigned long>& keysyms) {
    int first = 0, last = 0;
    XDisplayKeycodes(m_display, &first, &last);
    int perKey = 0;
    KeySym* map = XGetKeyboardMapping(m_display, KeyCode(first), last - first + 1, &perKey);
    std::size_t next = 0;
    // Keycodes with no keysym in any column get the requested keysyms in order, one each. With
    // keysyms {a, b} and free codes 200, 201 and 205, a goes to 200 and b to 201. The result is
    // true only if every keysym found a free code.
    for (int code = first; code <= last && next < keysyms.size(); ++code) {
        bool unused = true;
        for (int i = 0; i < perKey; ++i)
            unused &= map[(code - first) * perKey + i] == NoSymbol;
        if (!unused)
            continue;
        KeySym sym = keysyms[next++];
        XChangeKeyboardMapping(m_display, code, 1, &sym, 1);
    }
    XFree(map);
    // XSync waits for the server, so the new mapping is in place when the call returns.
    XSync(m_display, False);
    return next == keysyms.size();
}

std::optional<std::array<unsigned long, 3>> XServer::icon(unsigned long window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Only three values of _NET_WM_ICON are fetched: the first image's width, its height and its
    // first pixel.
    if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_ICON", False), 0, 3,
                           False, AnyPropertyType, &type, &format, &count, &after,
                           &data) != Success ||
        !data || count < 3) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    auto* values = reinterpret_cast<unsigned long*>(data); // format 32 comes as longs
    std::array<unsigned long, 3> icon{values[0], values[1], values[2]};
    XFree(data);
    return icon;
}

void XServer::focusNothing() {
    XSetInputFocus(m_display, None, RevertToNone, CurrentTime);
    XSync(m_display, False);
}

std::optional<XServer::tCursor> XServer::cursor() {
    int eventBase = 0, errorBase = 0;
    // A missing connection or a server without XFixes gives nullopt instead of issuing a request
    // that would fail.
    if (!m_display || !XFixesQueryExtension(m_display, &eventBase, &errorBase))
        return std::nullopt;
    XFixesCursorImage* image = XFixesGetCursorImage(m_display);
    if (!image)
        return std::nullopt;
    tCursor cursor;
    cursor.name = image->name ? image->name : "";
    cursor.width = image->width;
    cursor.height = image->height;
    // The width times height pixels are copied out before the image is freed.
    cursor.pixels.assign(image->pixels, image->pixels + std::size_t(image->width) * image->height);
    XFree(image);
    return cursor;
}

void XServer::sendDeleteWindow(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // Mimics a window manager's close request: a WM_PROTOCOLS client message carrying
    // WM_DELETE_WINDOW, sent straight to the window and flushed without waiting for a reply.
    event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
}

void XServer::setResources(const std::string& text) {
    const Window root = DefaultRootWindow(m_display);
    const Atom resources = XInternAtom(m_display, "RESOURCE_MANAGER", False);
    // An empty text deletes RESOURCE_MANAGER from the root window; any other text replaces it as
    // 8-bit string data, and XSync waits until the server holds it.
    if (text.empty())
        XDeleteProperty(m_display, root, resources);
    else
        XChangeProperty(m_display, root, resources, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    XSync(m_display, False);
}

bool Recorder::handleEvent(std::uint32_t type, void* data) {
    tRecord r;
    r.type = type;
    auto* window = static_cast<DETAIL::WindowImplSDL*>(impl());
    // Capture is read before the event is handled, so each record shows the state when the event
    // arrived.
    r.captured = window && window->hasMouseCapture();
    switch (type) {
    case Events::kMouseButton:
        r.button = *static_cast<tMouseButtonEvent*>(data);
        break;
    case Events::kMouseMove:
    case Events::kMouseMoveCaptured:
    case Events::kMouseEnter:
    case Events::kMouseLeave:
        r.move = *static_cast<tMouseMoveEvent*>(data);
        break;
    case Events::kMouseWheel:
        r.wheel = *static_cast<tWheelEvent*>(data);
        break;
    case Events::kRawMouse:
        // Only dx of raw motion is kept, as its bits in an unsigned value: -3 is stored as
        // 0xFFFFFFFD.
        r.value = std::uint32_t(static_cast<tRawMouseEvent*>(data)->dx);
        break;
    case Events::kKeyDown:
    case Events::kKeyUp:
        r.key = *static_cast<tKeyEvent*>(data);
        break;
    case Events::kCharacter:
    case Events::kDeadKey:
        r.text = static_cast<tTextEvent*>(data)->text;
        break;
    case Events::kCommand:
        r.value = *static_cast<std::uint32_t*>(data);
        break;
    case Events::kModifiersChanged:
        r.value = static_cast<tModifierEvent*>(data)->modifiers;
        break;
    case Events::kSizeChanged:
        r.value = static_cast<tSizeEvent*>(data)->state;
        break;
    case Events::kTick:
        // Ticks are neither recorded nor passed to the base handler.
        return true; // too many to keep
    case Events::kPaint: {
        // Paint events keep the paint rect and let painter draw, then end here without reaching
        // answer or the base handler.
        auto& dc = *static_cast<DeviceContext*>(data);
        paintRects.push_back(dc.paintRect());
        if (painter)
            painter(dc);
        records.push_back(r);
        return true;
    }
    default:
        break;
    }
    records.push_back(r);
    // An answer returning true consumes the event; otherwise the base window handles it.
    if (answer && answer(type, data))
        return true;
    return StandaloneWindow::handleEvent(type, data);
}

std::vector<tRecord> Recorder::of(std::uint32_t type) const {
    std::vector<tRecord> found;
    for (const tRecord& r : records)
        if (r.type == type)
            found.push_back(r);
    return found;
}

unsigned long x11Window(WindowBase& window) {
    auto* impl = static_cast<DETAIL::WindowImplSDL*>(window.impl());
    // A window with no implementation, or one with no X11 handle, gives window id 0.
    auto native = impl ? impl->nativeX11() : std::nullopt;
    return native ? native->window : 0;
}

std::string mouseMoveTo(WindowBase& window, int x, int y) {
    return mouseMoveTo(x11Window(window), x, y);
}

WindowCreateParams paramsAt(int x, std::uint32_t options, const char* title) {
    WindowCreateParams p;
    p.flags = WindowCreateParams::kSizeGiven | WindowCreateParams::kPositionGiven |
              WindowCreateParams::kTitleGiven;
    p.options = options;
    p.left = x;
    p.top = 0;
    // Each window is 200 by 150 at (x, 0), so tests place windows side by side through x; x 210
    // spans 210 to 410.
    p.right = x + 200;
    p.bottom = 150;
    p.title = title;
    return p;
}

bool isViewable(WindowBase& window) {
    // The check runs on a separate connection, whose errors recordError ignores because it is not
    // the test's display.
    Display* d = XOpenDisplay(nullptr);
    XWindowAttributes attributes{};
    const bool viewable = XGetWindowAttributes(d, x11Window(window), &attributes) &&
                          attributes.map_state == IsViewable;
    XCloseDisplay(d);
    return viewable;
}

int differingPixels(const Picture& a, const Picture& b, const Lumo::GP::Rect& rect) {
    int differing = 0;
    // The rect is half-open, excluding right and bottom, and only the colour bits are compared, so
    // pixels that differ in alpha alone count as equal.
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                ++differing;
    return differing;
}

} // namespace WindowTestSupport
