// Widget: the drag-and-drop events that reach a widget.
#include "lwl/Widget.h"

#include "uia/EventTypes.h"

namespace Lumo::Lwl {
namespace Events = UIA::Events;

bool Widget::handleEvent(std::uint32_t type, void* data) {
    switch (type) {
    case Events::kDrop: {
        // The window layer sends the drop straight to the accepting widget,
        // in window coordinates; the handlers see the widget's own point,
        // as they did while the drag moved over it. Listeners told after
        // this get the record as it came.
        auto* drop = static_cast<UIA::tDropEvent*>(data);
        if (!drop)
            return DragDropEventTarget::handleEvent(type, data);
        const std::int32_t x = drop->x, y = drop->y;
        drop->x -= m_absolute.x;
        drop->y -= m_absolute.y;
        const bool handled = DragDropEventTarget::handleEvent(type, data);
        drop->x = x;
        drop->y = y;
        return handled;
    }
    case Events::kDragOver:
    case Events::kDragLeave:
    case Events::kDragSourceDone:
        return DragDropEventTarget::handleEvent(type, data);
    default:
        return false;
    }
}

void Widget::onNotification(int code, void* data) {
    DragDropEventTarget::onNotification(code, data);
}

} // namespace Lumo::Lwl
