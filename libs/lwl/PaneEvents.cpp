// Pane: routing of the window's mouse and keyboard events to the widgets.
// The pane keeps the hover widget (under the pointer), the pressed widget
// with the buttons held on it, a double-click flag, the focus widget and
// the input widget. Widgets get widget-level codes (Widget::kMousePress and
// its siblings) with the point in their own coordinates, after their drag
// detection has seen the window event behind it (PaneDragDrop.cpp).
#include "lwl/Pane.h"

#include "lwl/Widget.h"
#include "uia/clipboard/DragDropEvents.h"
#include "uia/loop/EventTypes.h"
#include "uia/window/WindowEvents.h"

#include <algorithm>
#include <cmath>

namespace Lumo::Lwl {
namespace Events = UIA::Events;
namespace {

// Whether a widget survived what a handler did; widgets that are not held
// by shared owners cannot be watched and count as alive.
class Watch {
public:
    // A widget that no shared owner holds has an empty weak pointer. It is left unwatched, and
    // get() then always returns it.
    explicit Watch(Widget* widget)
        : m_widget(widget), m_weak(widget ? widget->weak_from_this() : std::weak_ptr<Widget>()),
          m_watched(!m_weak.expired()) {}
    // Returns null when no widget was given, or when a watched widget has been destroyed.
    Widget* get() const {
        return m_widget && (!m_watched || !m_weak.expired()) ? m_widget : nullptr;
    }

private:
    Widget* m_widget;
    std::weak_ptr<Widget> m_weak;
    bool m_watched;
};

} // namespace

Widget* Pane::widgetAt(GP::Point point, std::uint32_t code, const void* data) {
    return hitTest(point, code, data);
}

// Overlays are tried from the last added, which is the topmost, and the first hit wins. The root
// is tried last.
Widget* Pane::hitTest(GP::Point point, std::uint32_t code, const void* data) {
    for (auto it = m_overlays.rbegin(); it != m_overlays.rend(); ++it)
        if (Widget* hit = (*it)->hitTest(point, code, data))
            return hit;
    return m_root ? m_root->hitTest(point, code, data) : nullptr;
}

// The pane point becomes widget-local through the widget's absolute position. For example, a
// widget at (40, 10) receives the point (45, 25) as (5, 15). A null widget handles nothing.
bool Pane::deliver(Widget* widget, std::uint32_t code, GP::Point point, std::uint32_t modifiers,
                   std::uint32_t button, std::uint32_t kind) {
    if (!widget)
        return false;
    const GP::Point origin = widget->absolutePosition();
    const GP::Point local{point.x - origin.x, point.y - origin.y};
    // The drag detection sees the event first; a move that started a drag
    // is the drag's, not the widget's.
    if (handOffToDrag(*widget, code, local, modifiers, button, kind))
        return true;
    UIA::MouseEventData data;
    data.point = local;
    data.modifiers = modifiers;
    data.button = button;
    data.kind = kind;
    return widget->onMouseEvent(code, data);
}

bool Pane::dispatch(std::uint32_t type, void* data) {
    // Capture loss is handled before the null-data check because it carries no event record, and
    // it always counts as handled.
    if (type == Events::kCaptureLost) {
        onCaptureLost();
        return true;
    }
    if (!data)
        return false;
    switch (type) {
    case Events::kDragOver:
        return onDragOver(*static_cast<UIA::tDragOverEvent*>(data));
    case Events::kMouseButton:
        return onButton(data);
    case Events::kMouseMoveCaptured:
    case Events::kMouseMove:
        return onMove(type, data);
    case Events::kMouseWheel:
        return onWheel(data);
    // Hover is cleared without sending kMouseLeft. Because hover is now null, the next move's
    // setHover sends kMouseEntered to the widget under the pointer.
    case Events::kMouseEnter: {
        Widget* previous = m_hover;
        m_hover = nullptr;
        if (previous && previous->hasFlags(Widget::kRepaintOnHover))
            previous->repaint();
        tellHoverHooks(previous, nullptr);
        return false;
    }
    // The hooks hear of the leave first. The double-click flag is reset so a later release can
    // click again. The widget's kMouseLeft handler may destroy it or change the hover, hence the
    // Watch, and hover is cleared only when it is still the old widget.
    case Events::kMouseLeave: {
        const auto& e = *static_cast<const UIA::tMouseMoveEvent*>(data);
        Widget* previous = m_hover;
        tellHoverHooks(previous, nullptr);
        m_doubleClick = false;
        if (!previous)
            return false;
        Watch watch(previous);
        const bool handled = deliver(previous, Widget::kMouseLeft, {e.x, e.y}, e.modifiers);
        if (Widget* still = watch.get(); still && still->hasFlags(Widget::kRepaintOnHover))
            still->repaint();
        if (m_hover == previous)
            m_hover = nullptr;
        return handled;
    }
    case Events::kRawMouse: {
        const auto& e = *static_cast<const UIA::tRawMouseEvent*>(data);
        return deliver(m_hover, Events::kRawMouse, {e.x, e.y}, e.modifiers);
    }
    default:
        // Every type from kKeyDown through 1199 is treated as a key event.
        if (type >= Events::kKeyDown && type <= 1199)
            return onKey(type, data);
        return false;
    }
}

// A press needs an enabled widget under the pointer and a non-zero button. The first button of a
// press picks the pressed widget and gives it focus and input. Further buttons held at the same
// time go to that same widget, even when the pointer is over another one, and a repeated button is
// stored once. The code is kMousePress plus the button, so button 2 sends kMousePress + 2. A
// double click sends both the press and kMouseDoubleClick, and its flag suppresses the click on
// release.
bool Pane::onButton(const void* data) {
    const auto& e = *static_cast<const UIA::tMouseButtonEvent*>(data);
    const GP::Point point{e.x, e.y};
    m_pointer = point;
    Widget* hit = hitTest(point, Events::kMouseButton, data);
    const std::uint32_t b = e.button;
    if (e.kind == UIA::tMouseButtonEvent::ePress ||
        e.kind == UIA::tMouseButtonEvent::eDoubleClick) {
        if (!hit || !hit->isEffectivelyEnabled() || b == 0)
            return false;
        if (!m_pressed) {
            setFocusWidget(hit);
            setInputWidget(hit);
            m_pressed = hit;
            m_pressedButtons.clear();
        }
        if (std::find(m_pressedButtons.begin(), m_pressedButtons.end(), b) ==
            m_pressedButtons.end())
            m_pressedButtons.push_back(b);
        setHover(hit, point, e.modifiers);
        Watch pressed(m_pressed);
        if (Widget* w = pressed.get())
            w->repaint(); // it is down now
        bool handled =
            deliver(pressed.get(), Widget::kMousePress + b, point, e.modifiers, b, e.kind);
        if (e.kind == UIA::tMouseButtonEvent::eDoubleClick) {
            handled |= deliver(pressed.get(), Widget::kMouseDoubleClick + b, point, e.modifiers, b,
                               e.kind);
            m_doubleClick = true;
        } else {
            m_doubleClick = false;
        }
        return handled;
    }
    // Only press, double click and release kinds are handled.
    if (e.kind != UIA::tMouseButtonEvent::eRelease)
        return false;
    // Releasing any button ends the whole press. The buttons are moved out first, so handlers see
    // none held. Each held button then gets a release, and also a click when the target is still
    // the hover widget and the press was no double click. For example, with buttons 1 and 2 held
    // on w and the pointer still over w, w gets kMouseRelease + 1, kMouseClick + 1, kMouseRelease
    // + 2 and kMouseClick + 2. With nothing pressed, the release goes to the widget under the
    // pointer.
    Watch target(m_pressed ? m_pressed : hit);
    Watch pressed(m_pressed);
    setHover(hit, point, e.modifiers);
    const std::vector<std::uint32_t> buttons = std::move(m_pressedButtons);
    m_pressedButtons.clear();
    const bool doubleClick = m_doubleClick;
    bool handled = false;
    for (std::uint32_t button : buttons) {
        handled |= deliver(target.get(), Widget::kMouseRelease + button, point, e.modifiers, button,
                           e.kind);
        if (target.get() && target.get() == m_hover && !doubleClick)
            handled |= deliver(target.get(), Widget::kMouseClick + button, point, e.modifiers,
                               button, e.kind);
    }
    if (Widget* w = pressed.get())
        w->repaint(); // no longer down
    m_pressed = nullptr;
    m_doubleClick = false;
    return handled;
}

// A captured move goes to the pressed widget as kMouseDrag plus its first held button, or as plain
// kMouseDrag to the widget under the pointer when nothing is pressed. While captured, hover stays
// put when the pointer is still over the hover widget or the held widget has kReleaseAnywhere.
// Otherwise hover follows the pointer, and kMouseMove goes to the hover widget.
bool Pane::onMove(std::uint32_t type, const void* data) {
    const auto& e = *static_cast<const UIA::tMouseMoveEvent*>(data);
    const GP::Point point{e.x, e.y};
    m_pointer = point;
    Widget* hit = hitTest(point, type, data);
    bool handled = false;
    if (type == Events::kMouseMoveCaptured) {
        const std::uint32_t b = m_pressedButtons.empty() ? 0 : m_pressedButtons.front();
        Watch pressed(m_pressed);
        const std::uint64_t drags = m_dragsStarted;
        if (m_pressed)
            handled = deliver(m_pressed, Widget::kMouseDrag + b, point, e.modifiers, b);
        else
            handled = deliver(hit, Widget::kMouseDrag, point, e.modifiers);
        // The move started a drag, which is over by now: the pointer has
        // been elsewhere since, and the widgets found here may be gone.
        if (m_dragsStarted != drags)
            return true;
        Widget* held = pressed.get();
        if (hit == m_hover || (held && held->hasFlags(Widget::kReleaseAnywhere)))
            return handled;
    }
    setHover(hit, point, e.modifiers);
    return deliver(m_hover, Widget::kMouseMove, point, e.modifiers) || handled;
}

// Runs when the press ends without a release from the window. State is cleared before delivery, so
// re-entered handlers see no press. The releases carry the last pointer position and no modifiers,
// and no click is sent.
void Pane::endPress() {
    m_pressEndedInDrag = false;
    m_doubleClick = false;
    const std::vector<std::uint32_t> buttons = std::move(m_pressedButtons);
    m_pressedButtons.clear();
    Watch pressed(m_pressed);
    m_pressed = nullptr;
    for (std::uint32_t button : buttons)
        deliver(pressed.get(), Widget::kMouseRelease + button, m_pointer, 0, button,
                UIA::tMouseButtonEvent::eRelease);
    if (Widget* w = pressed.get())
        w->repaint(); // no longer down
}

// m_hover changes before any handler runs. kMouseEntered is sent only when the new widget is still
// the hover after the old widget's kMouseLeft handler, which may have moved it. The hooks get null
// for a widget that has been destroyed.
void Pane::setHover(Widget* widget, GP::Point point, std::uint32_t modifiers) {
    if (widget == m_hover)
        return;
    Watch previous(m_hover);
    Watch current(widget);
    m_hover = widget;
    if (Widget* w = previous.get()) {
        deliver(w, Widget::kMouseLeft, point, modifiers);
        if (Widget* still = previous.get(); still && still->hasFlags(Widget::kRepaintOnHover))
            still->repaint();
    }
    if (Widget* w = current.get(); w && m_hover == w) {
        deliver(w, Widget::kMouseEntered, point, modifiers);
        if (Widget* still = current.get(); still && still->hasFlags(Widget::kRepaintOnHover))
            still->repaint();
    }
    tellHoverHooks(previous.get(), current.get());
}

void Pane::tellHoverHooks(Widget* previous, Widget* current) {
    // The hook list is copied so a hook may add or remove hooks while it is being called.
    const auto hooks = m_hoverHooks;
    for (const auto& [token, hook] : hooks)
        hook(previous, current);
}

// Wheel events are ignored while a button is held. The delta is negated and divided by
// kWheelNotch, so a delta of -240 gives 2 notches. The fraction is carried per axis and added only
// while the sign stays the same. For example, two deltas of 60 give -0.5, so nothing is sent and
// -0.5 is kept; the second gives -1, so one notch of -1 is sent. Axis 0 is vertical and axis 1
// horizontal, and a delivered notch counts as handled whatever onWheel does.
bool Pane::onWheel(const void* data) {
    const auto& e = *static_cast<const UIA::tWheelEvent*>(data);
    if (m_pressed)
        return false;
    const GP::Point point{e.x, e.y};
    Widget* hit = hitTest(point, Events::kMouseWheel, data);
    if (!hit)
        return false;
    const int axis = e.vertical ? 0 : 1;
    double notches = -double(e.delta) / kWheelNotch;
    double& remainder = m_wheelRemainder[axis];
    if ((notches < 0) == (remainder < 0) && remainder != 0.0)
        notches += remainder;
    const double whole = std::trunc(notches);
    remainder = notches - whole;
    if (whole == 0.0)
        return false;
    UIA::MouseEventData wheel;
    const GP::Point origin = hit->absolutePosition();
    wheel.point = {point.x - origin.x, point.y - origin.y};
    wheel.modifiers = e.modifiers;
    wheel.notches = static_cast<std::int32_t>(whole);
    hit->onWheel(wheel, axis);
    return true;
}

// The input widget's chain with kTakesInputKeys is tried first, even when the window is inactive.
// The focus widget's chain with kTakesFocusKeys is tried only while the window is active. The
// first enabled widget whose onKey returns true stops the walk.
bool Pane::onKey(std::uint32_t type, void* data) {
    for (Widget* w = m_input; w; w = w->parent())
        if (w->hasFlags(Widget::kTakesInputKeys) && w->isEffectivelyEnabled() &&
            w->onKey(type, data))
            return true;
    if (!m_active)
        return false;
    for (Widget* w = m_focus; w; w = w->parent())
        if (w->hasFlags(Widget::kTakesFocusKeys) && w->isEffectivelyEnabled() &&
            w->onKey(type, data))
            return true;
    return false;
}

} // namespace Lumo::Lwl
