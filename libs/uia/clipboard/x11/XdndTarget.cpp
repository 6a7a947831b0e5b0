#include "uia/clipboard/x11/XdndTarget.h"

#include "uia/clipboard/x11/SelectionDataObjectX11.h"
#include "uia/clipboard/x11/X11Connection.h"
#include "uia/clipboard/x11/XdndActions.h"
#include "uia/clipboard/x11/XdndSource.h"
#include "uia/window/sdl/KeyTable.h"
#include "uia/window/sdl/WindowImplSDL.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace Lumo::UIA::DETAIL {
namespace {

// A longer type list is cut here.
constexpr std::size_t kLargestTypeList = 4096 * sizeof(long);

std::uint32_t modifiersOf(unsigned int mask) {
    std::uint32_t modifiers = 0;
    if (mask & ShiftMask)
        modifiers |= KeyTable::kShift;
    if (mask & ControlMask)
        modifiers |= KeyTable::kControl;
    if (mask & Mod1Mask)
        modifiers |= KeyTable::kAlt;
    return modifiers;
}

} // namespace

std::unique_ptr<XdndTarget> XdndTarget::attach(WindowImplSDL& window) {
    auto native = window.nativeX11();
    X11Connection* x = native ? X11Connection::get() : nullptr;
    if (!x)
        return nullptr;
    // SDL may still hold requests about its new window (it withdraws its own
    // drop support from it); they must reach the server before ours.
    XSync(native->display, False);
    return std::unique_ptr<XdndTarget>(new XdndTarget(*x, window, native->window));
}

XdndTarget::XdndTarget(X11Connection& x, WindowImplSDL& window, unsigned long native)
    : m_x(x), m_window(window), m_native(native), m_target(window) {
    Display* d = x.display();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    m_proxy = XCreateWindow(d, x.root(), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                            CopyFromParent, CWOverrideRedirect, &attributes);
    // Both windows say they speak the protocol; both name the proxy, which
    // is how a source knows the proxy is meant.
    for (unsigned long w : {m_native, m_proxy}) {
        x.writeValues(w, x.atom("XdndAware"), XA_ATOM, {XdndActions::kVersion});
        x.writeValues(w, x.atom("XdndProxy"), XA_WINDOW, {m_proxy});
    }
    m_handler = x.addHandler([this](XEvent& e) { return handle(e); });
    x.flush();
}

XdndTarget::~XdndTarget() {
    if (m_entered)
        m_target.dragLeave();
    m_x.removeHandler(m_handler);
    Display* d = m_x.display();
    XDeleteProperty(d, m_native, m_x.atom("XdndAware"));
    XDeleteProperty(d, m_native, m_x.atom("XdndProxy"));
    XDestroyWindow(d, m_proxy);
    m_x.flush();
}

bool XdndTarget::handle(XEvent& e) {
    if (e.type != ClientMessage || e.xclient.format != 32 ||
        (e.xclient.window != m_native && e.xclient.window != m_proxy))
        return false;
    const unsigned long type = e.xclient.message_type;
    if (type == m_x.atom("XdndEnter"))
        onEnter(e);
    else if (type == m_x.atom("XdndPosition"))
        onPosition(e);
    else if (type == m_x.atom("XdndLeave")) {
        if (static_cast<unsigned long>(e.xclient.data.l[0]) == m_source)
            onLeave();
    } else if (type == m_x.atom("XdndDrop"))
        onDrop(e);
    else
        return false;
    m_x.flush();
    return true;
}

void XdndTarget::onEnter(const XEvent& e) {
    const long* l = e.xclient.data.l;
    if (m_source != 0)
        onLeave(); // a new drag replaces one whose leave never came
    const unsigned long version = static_cast<unsigned long>(l[1]) >> 24;
    if (version < XdndActions::kOldestVersion)
        return;
    m_source = static_cast<unsigned long>(l[0]);
    m_version = std::min(version, XdndActions::kVersion);
    if (m_source == m_x.window() && XdndSource::localData()) {
        m_data = XdndSource::localData();
        return;
    }
    std::vector<unsigned long> types;
    if (l[1] & 1) {
        if (auto list =
                m_x.readProperty(m_source, m_x.atom("XdndTypeList"), false, kLargestTypeList);
            list && list->format == 32)
            types = list->values;
    } else {
        for (int i = 2; i <= 4; ++i)
            if (l[i] != None)
                types.push_back(static_cast<unsigned long>(l[i]));
    }
    if (auto actions = m_x.readProperty(m_source, m_x.atom("XdndActionList"), false, 256);
        actions && actions->format == 32)
        m_foreignEffects = XdndActions::effectsOf(m_x, actions->values);
    m_foreign = SelectionDataObjectX11::create(m_x, m_x.atom("XdndSelection"), types, CurrentTime);
    m_data = m_foreign;
}

void XdndTarget::onPosition(const XEvent& e) {
    const long* l = e.xclient.data.l;
    if (static_cast<unsigned long>(l[0]) != m_source || !m_data) {
        // A source without an accepted enter learns that nothing is taken.
        sendStatus(static_cast<unsigned long>(l[0]), DropEffect::kNone);
        return;
    }
    Display* d = m_x.display();
    const int rootX = static_cast<int>((static_cast<unsigned long>(l[2]) >> 16) & 0xFFFF);
    const int rootY = static_cast<int>(static_cast<unsigned long>(l[2]) & 0xFFFF);
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(d, m_x.root(), m_native, rootX, rootY, &x, &y, &child);
    Window rootReturn = None, childReturn = None;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(d, m_x.root(), &rootReturn, &childReturn, &rx, &ry, &wx, &wy, &mask);
    m_point = {x, y};
    m_modifiers = modifiersOf(mask);
    m_requested = m_version >= 2 ? static_cast<unsigned long>(l[4]) : m_x.atom("XdndActionCopy");

    std::uint32_t allowed;
    if (m_foreign) {
        m_foreign->setTime(static_cast<unsigned long>(l[3]));
        allowed = XdndActions::effectOf(m_x, m_requested);
        if (m_requested == m_x.atom("XdndActionAsk"))
            allowed |= m_foreignEffects;
    } else {
        allowed = XdndSource::localAllowedEffects();
    }
    const std::uint32_t effect = m_entered
                                     ? m_target.dragOver(m_point, m_modifiers, allowed)
                                     : m_target.dragEnter(m_data, m_point, m_modifiers, allowed);
    m_entered = true;
    m_allowed = allowed;
    sendStatus(m_source, effect & allowed);
}

void XdndTarget::onLeave() {
    if (m_entered)
        m_target.dragLeave();
    forgetDrag();
}

void XdndTarget::onDrop(const XEvent& e) {
    const long* l = e.xclient.data.l;
    if (static_cast<unsigned long>(l[0]) != m_source)
        return;
    if (m_foreign && m_version >= 1)
        m_foreign->setTime(static_cast<unsigned long>(l[2]));
    std::uint32_t effect = 0;
    if (m_entered)
        effect = m_target.drop(m_data, m_point, m_modifiers) & m_allowed;
    m_entered = false;
    sendFinished(effect);
    forgetDrag();
}

void XdndTarget::sendStatus(unsigned long source, std::uint32_t effect) {
    const std::uint32_t performed = effect & ~DropEffect::kScroll;
    const long action =
        static_cast<long>(performed ? XdndActions::actionOf(m_x, performed, m_requested) : None);
    // Bit 1: positions are wanted everywhere (no rectangle to skip).
    m_x.sendClientMessage(source, source, m_x.atom("XdndStatus"),
                          {static_cast<long>(m_native), (performed ? 1 : 0) | 2, 0, 0, action});
}

void XdndTarget::sendFinished(std::uint32_t effect) {
    const std::uint32_t performed = effect & ~DropEffect::kScroll;
    std::array<long, 5> values{static_cast<long>(m_native)};
    if (m_version >= 5) {
        values[1] = performed ? 1 : 0;
        values[2] = static_cast<long>(performed ? XdndActions::actionOf(m_x, performed, m_requested)
                                                : None);
    }
    m_x.sendClientMessage(m_source, m_source, m_x.atom("XdndFinished"), values);
}

void XdndTarget::forgetDrag() {
    m_source = 0;
    m_version = 0;
    m_data.reset();
    m_foreign.reset();
    m_foreignEffects = 0;
    m_allowed = 0;
    m_entered = false;
}

} // namespace Lumo::UIA::DETAIL
