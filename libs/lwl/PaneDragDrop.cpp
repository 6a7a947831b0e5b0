// Pane: drags over the window and the hand-off of mouse events to the
// widgets' drag detection.
#include "lwl/Pane.h"

#include "lwl/Widget.h"
#include "uia/clipboard/DragDropEvents.h"
#include "uia/loop/EventTypes.h"
#include "uia/window/WindowEvents.h"

namespace Lumo::Lwl {
namespace Events = UIA::Events;
namespace {

// The window event a widget-level mouse code stands for (0: none the drag
// detection looks at). Clicks and double clicks come from a button event
// that the press or the release has already offered.
std::uint32_t windowCodeOf(std::uint32_t code) {
    const auto within = [code](std::uint32_t first) { return code > first && code < first + 6; };
    if (within(Widget::kMousePress) || within(Widget::kMouseRelease))
        return Events::kMouseButton;
    if (code >= Widget::kMouseDrag && code < Widget::kMouseDrag + 6)
        return Events::kMouseMoveCaptured;
    if (code == Widget::kMouseMove)
        return Events::kMouseMove;
    if (code == Widget::kMouseLeft)
        return Events::kMouseLeave;
    return 0;
}

} // namespace

bool Pane::onDragOver(UIA::tDragOverEvent& record) {
    const GP::Point point{record.x, record.y};
    Widget* hit = hitTest(point, Events::kDragOver, &record);
    for (Widget* widget = hit; widget;) {
        // An acceptance test may drop the widget's last other owner.
        const std::shared_ptr<Widget> keep = widget->weak_from_this().lock();
        const GP::Point origin = widget->absolutePosition();
        record.x = point.x - origin.x;
        record.y = point.y - origin.y;
        const bool taken = widget->sendEvent(Events::kDragOver, &record);
        record.x = point.x;
        record.y = point.y;
        if (taken)
            return true;
        widget = widget->parent();
    }
    return false;
}

void Pane::onCaptureLost() {
    // A drag run from a widget takes the release for itself: the press ends
    // once the drag is over, so the widget that started it is not told of
    // the release while it is still in its startDrag.
    if (m_dragsRunning > 0)
        m_pressEndedInDrag = true;
    else
        endPress();
}

bool Pane::handOffToDrag(Widget& widget, std::uint32_t code, GP::Point local,
                         std::uint32_t modifiers, std::uint32_t button, std::uint32_t kind) {
    const std::uint32_t windowCode = windowCodeOf(code);
    if (!windowCode)
        return false;
    // A drag runs in a loop of its own, in which anything may happen to
    // the tree; the widget stays until its drag is over.
    const std::shared_ptr<Widget> keep = widget.weak_from_this().lock();
    int answer = UIA::DropSource::eNone;
    ++m_dragsRunning;
    if (windowCode == Events::kMouseButton) {
        const bool release = code > Widget::kMouseRelease;
        const UIA::tMouseButtonEvent e{local.x, local.y, modifiers, button,
                                       release ? std::uint32_t(UIA::tMouseButtonEvent::eRelease)
                                               : kind};
        answer = widget.offerDragEvent(windowCode, &e);
    } else {
        const UIA::tMouseMoveEvent e{local.x, local.y, modifiers};
        answer = widget.offerDragEvent(windowCode, &e);
    }
    --m_dragsRunning;
    const bool started = answer == UIA::DropSource::eStartDrag;
    if (started)
        ++m_dragsStarted;
    if (m_pressEndedInDrag && m_dragsRunning == 0)
        endPress();
    return started;
}

} // namespace Lumo::Lwl
