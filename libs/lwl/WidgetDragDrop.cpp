// Widget: the drag-and-drop events that reach a widget.
#include "lwl/Widget.h"

#include "uia/loop/EventTypes.h"

namespace Lumo::Lwl {

bool Widget::handleEvent(std::uint32_t type, void* data) {
    auto* drop = static_cast<UIA::tDropEvent*>(data);
    if (type != UIA::Events::kDrop || !drop)
        return DragDropEventTarget::handleEvent(type, data);
    // The window layer sends the drop straight to the accepting widget, in
    // window coordinates; the handlers see the widget's own point, as they
    // did while the drag moved over it. Listeners told after this get the
    // record as it came.
    const std::int32_t x = drop->x, y = drop->y;
    drop->x -= m_absolute.x;
    drop->y -= m_absolute.y;
    const bool handled = DragDropEventTarget::handleEvent(type, data);
    drop->x = x;
    drop->y = y;
    return handled;
}

} // namespace Lumo::Lwl
