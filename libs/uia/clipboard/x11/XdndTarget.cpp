/*
 * Makes one SDL window a drop target for XDND drags. attach creates the target once the native
 * window exists; the constructor makes an input-only proxy window, advertises the protocol and the
 * proxy on both windows, and registers handle with the connection. handle dispatches each message:
 * enter records the source and its data, each position calls dragEnter or dragOver on m_target and
 * answers with a status, and drop calls drop and answers with finished. The data is the program's
 * own drag's data when the source is this connection's window, and otherwise a selection-backed
 * object. forgetDrag clears the per-drag state after a leave or a drop; the destructor withdraws
 * the properties and the proxy.
 */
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

// Mod1 is taken as Alt; other mask bits are dropped.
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
    // Without a native X11 window or a connection there is no target and attach returns null.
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
    // A 1x1 input-only override-redirect window placed off-screen, so the window manager leaves it
    // alone.
    m_proxy = XCreateWindow(d, x.root(), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                            CopyFromParent, CWOverrideRedirect, &attributes);
    // Both windows say they speak the protocol; both name the proxy, which
    // is how a source knows the proxy is meant.
    for (unsigned long w : {m_native, m_proxy}) {
        // Both windows advertise the program's own version.
        x.writeValues(w, x.atoms().xdndAware, XA_ATOM, {XdndActions::kVersion});
        x.writeValues(w, x.atoms().xdndProxy, XA_WINDOW, {m_proxy});
    }
    // The handler id is kept so the destructor can remove it.
    m_handler = x.addHandler([this](XEvent& e) { return handle(e); });
    x.flush();
}

XdndTarget::~XdndTarget() {
    // A drag still over the window when the target goes away ends with dragLeave.
    if (m_entered)
        m_target.dragLeave();
    m_x.removeHandler(m_handler);
    Display* d = m_x.display();
    XDeleteProperty(d, m_native, m_x.atoms().xdndAware);
    XDeleteProperty(d, m_native, m_x.atoms().xdndProxy);
    XDestroyWindow(d, m_proxy);
    m_x.flush();
}

bool XdndTarget::handle(XEvent& e) {
    // Messages may arrive at the native window or at the proxy, since a source sends to the proxy
    // but names the native window.
    if (e.type != ClientMessage || e.xclient.format != 32 ||
        (e.xclient.window != m_native && e.xclient.window != m_proxy))
        return false;
    const auto values = XdndMessages::valuesOf(e.xclient.data.l);
    switch (XdndMessages::kindOf(e.xclient.message_type, m_x.atoms())) {
    case XdndMessages::eKind::eEnter:
        onEnter(XdndMessages::decodeEnter(values));
        break;
    case XdndMessages::eKind::ePosition:
        onPosition(values);
        break;
    case XdndMessages::eKind::eLeave:
        // A leave from any source other than the current one is ignored.
        if (XdndMessages::decodeLeave(values).source == m_source)
            onLeave();
        break;
    case XdndMessages::eKind::eDrop:
        onDrop(XdndMessages::decodeDrop(values));
        break;
    default:
        return false;
    }
    // One flush per handled message sends whatever status or finished it queued.
    m_x.flush();
    return true;
}

void XdndTarget::onEnter(const XdndMessages::tEnter& enter) {
    if (m_source != 0)
        onLeave(); // a new drag replaces one whose leave never came
    // A source that is too old is ignored, so its positions get a refusing status because m_source
    // no longer matches.
    if (enter.version < XdndActions::kOldestVersion)
        return;
    m_source = enter.source;
    m_version = std::min(enter.version, XdndActions::kVersion);
    // In the program's own drag the data comes straight from the running session instead of
    // through the selection; m_foreign stays empty, which later makes positions use
    // localAllowedEffects.
    if (m_source == m_x.window() && XdndSource::localData()) {
        m_data = XdndSource::localData();
        return;
    }
    std::vector<unsigned long> types;
    // With more than three types the full list is read from the source's XdndTypeList, cut at
    // kLargestTypeList bytes; if that read fails, types stays empty.
    if (enter.moreTypes) {
        if (auto list =
                m_x.readProperty(m_source, m_x.atoms().xdndTypeList, false, kLargestTypeList);
            list && list->format == 32)
            types = list->values;
    } else {
        types = enter.listedTypes();
    }
    // The source's action list is kept for positions that request XdndActionAsk.
    if (auto actions = m_x.readProperty(m_source, m_x.atoms().xdndActionList, false, 256);
        actions && actions->format == 32)
        m_foreignEffects = XdndActions::effectsOf(m_x.atoms(), actions->values);
    // Created with CurrentTime; each position and the drop then update its time from the message.
    m_foreign = SelectionDataObjectX11::create(m_x, m_x.atoms().xdndSelection, types, CurrentTime);
    m_data = m_foreign;
}

void XdndTarget::onPosition(const XdndMessages::Values& values) {
    const auto position = XdndMessages::decodePosition(values, m_version, m_x.atoms());
    if (position.source != m_source || !m_data) {
        // A source without an accepted enter learns that nothing is taken.
        sendStatus(position.source, DropEffect::kNone);
        return;
    }
    Display* d = m_x.display();
    int x = 0, y = 0;
    Window child = None;
    // Converts root coordinates into the native window; the pointer is queried only for the
    // modifier mask, which a position does not carry.
    XTranslateCoordinates(d, m_x.root(), m_native, position.rootX, position.rootY, &x, &y, &child);
    Window rootReturn = None, childReturn = None;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(d, m_x.root(), &rootReturn, &childReturn, &rx, &ry, &wx, &wy, &mask);
    m_point = {x, y};
    m_modifiers = modifiersOf(mask);
    m_requested = position.action;

    std::uint32_t allowed;
    // A foreign drag allows only the requested action, plus the source's list when it asks: a
    // request for move allows just move.
    if (m_foreign) {
        m_foreign->setTime(position.time);
        allowed = XdndActions::effectOf(m_x.atoms(), m_requested);
        if (m_requested == m_x.atoms().xdndActionAsk)
            allowed |= m_foreignEffects;
    } else {
        allowed = XdndSource::localAllowedEffects();
    }
    // The first position calls dragEnter with the data and later ones call dragOver; the answer is
    // masked to what is allowed.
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

void XdndTarget::onDrop(const XdndMessages::tDrop& drop) {
    if (drop.source != m_source)
        return;
    // The drop's time replaces the last position's for sources of version 1 or later.
    if (m_foreign && m_version >= 1)
        m_foreign->setTime(drop.time);
    std::uint32_t effect = 0;
    // A drop before any position reached m_target gives effect 0 without calling drop.
    if (m_entered)
        effect = m_target.drop(m_data, m_point, m_modifiers) & m_allowed;
    m_entered = false;
    sendFinished(effect);
    forgetDrag();
}

void XdndTarget::sendStatus(unsigned long source, std::uint32_t effect) {
    // Scroll is not a drop action: an effect that is only scroll reports a refusal with the action
    // None.
    const std::uint32_t performed = effect & ~DropEffect::kScroll;
    // Positions are wanted everywhere: there is no rectangle to skip.
    const XdndMessages::tStatus status{
        m_native, performed != 0, true,
        performed ? XdndActions::actionOf(m_x.atoms(), performed, m_requested) : None};
    // Sent straight to the source window, as both destination and window, with no proxy lookup.
    m_x.sendClientMessage(source, source, m_x.atoms().xdndStatus,
                          XdndMessages::encode(status, m_version));
}

// The action is chosen from the performed effect with the requested action as a hint; a refusal
// names None.
void XdndTarget::sendFinished(std::uint32_t effect) {
    const std::uint32_t performed = effect & ~DropEffect::kScroll;
    const XdndMessages::tFinished finished{
        m_native, performed != 0,
        performed ? XdndActions::actionOf(m_x.atoms(), performed, m_requested) : None};
    m_x.sendClientMessage(m_source, m_source, m_x.atoms().xdndFinished,
                          XdndMessages::encode(finished, m_version));
}

// m_source 0 marks that no drag is under way, which onEnter checks before replacing a drag.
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
