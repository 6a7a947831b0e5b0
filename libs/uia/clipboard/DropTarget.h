#pragma once
// The portable half of a window that accepts drops (created with the drop
// option, WindowCreateParams::kDropTarget): the platform's drag protocol
// reports a drag entering, moving over, leaving and dropped on the window,
// and this turns it into the drag-and-drop events of DragDropEvents.h and
// keeps the program's drag state. Points come in device pixels of the
// client area and go out device-independent (× 96 ÷ the window's DPI).
#include "gp/Point.h"
#include "uia/clipboard/DragData.h"
#include "uia/clipboard/DragDropEvents.h"

#include <cstdint>
#include <memory>

namespace Lumo::UIA {
class WindowBase;
}

namespace Lumo::UIA::DETAIL {

class WindowImpl;

class DropTarget {
public:
    // The events go to the window's public object (its owner), while it
    // has one.
    explicit DropTarget(WindowImpl& window);
    ~DropTarget();
    DropTarget(const DropTarget&) = delete;
    DropTarget& operator=(const DropTarget&) = delete;

    // Each answers the effect for the system: the accepting target's
    // effect, or 0.
    std::uint32_t dragEnter(std::shared_ptr<DataObject> data, GP::Point devicePoint,
                            std::uint32_t modifiers, std::uint32_t allowedEffects);
    std::uint32_t dragOver(GP::Point devicePoint, std::uint32_t modifiers,
                           std::uint32_t allowedEffects);
    void dragLeave();
    std::uint32_t drop(std::shared_ptr<DataObject> data, GP::Point devicePoint,
                       std::uint32_t modifiers);
    bool isDragging() const { return m_data.object() != nullptr; }

    // Offers a drag-over to the window (kDragOver, then the listeners of the
    // previous drag-over) and follows the accepting target; true when the
    // window handled it. A drag of an internal item is only offered to the
    // window it started in.
    static bool dispatchDragOver(WindowBase& window, tDragOverEvent& record);

private:
    GP::Point toWindowUnits(GP::Point devicePoint) const;

    WindowImpl& m_window;
    DragData m_data;
};

} // namespace Lumo::UIA::DETAIL
