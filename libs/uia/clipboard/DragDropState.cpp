/*
 * Holds the single drag state in a function-local static. forget erases a target's address from
 * every field that names it. notifyListeners forwards events to the current listener list.
 */
#include "uia/clipboard/DragDropState.h"

#include "uia/clipboard/DragItem.h"
#include "uia/loop/EventTarget.h"
#include "uia/window/WindowBase.h"

#include <algorithm>

namespace Lumo::UIA::DETAIL {

DragDropState& DragDropState::get() {
    static DragDropState state;
    return state;
}

void DragDropState::forget(const EventTarget* target) {
    DragDropState& s = get();
    if (s.currentTarget == target) {
        s.currentTarget = nullptr;
        // The effect is cleared together with the target, so a following drop sends kDrop to no
        // one.
        s.acceptedEffect = 0;
    }
    if (s.sourceTarget == target)
        s.sourceTarget = nullptr;
    std::erase(s.listeners, target);
    if (s.itemWindow && static_cast<const EventTarget*>(s.itemWindow) == target)
        s.itemWindow = nullptr;
}

void DragDropState::notifyListeners(std::uint32_t type, void* data) const {
    // A listener may forget itself (or others) while it is told.
    const std::vector<EventTarget*> told = listeners;
    // Iterates over a copy, and each listener is checked against the live list first, so one
    // removed during the loop is not told.
    for (EventTarget* listener : told)
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->forwardNotification(static_cast<int>(type), data);
}

} // namespace Lumo::UIA::DETAIL
