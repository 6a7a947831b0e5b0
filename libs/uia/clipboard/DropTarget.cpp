/*
 * Turns the platform's drag callbacks for one window into drag-and-drop events. dragEnter stores
 * the data and continues as dragOver. dragOver scales the point and goes through dispatchDragOver,
 * which updates the global current target, accepted effect and listeners. drop and dragLeave
 * notify the targets and then reset that state. Holding data in m_data is what marks a drag as
 * running over this window.
 */
#include "uia/clipboard/DropTarget.h"

#include "uia/clipboard/DragDropState.h"
#include "uia/clipboard/InternalClipBoardFormat.h"
#include "uia/loop/EventTypes.h"
#include "uia/window/WindowBase.h"
#include "uia/window/WindowImpl.h"
#include "uia/window/WindowScale.h"

#include <cmath>

namespace Lumo::UIA::DETAIL {
namespace {

// Sends kDragLeave to a target that no longer has the drag.
void leave(EventTarget* target) {
    if (target)
        target->sendEvent(Events::kDragLeave, nullptr);
}

} // namespace

DropTarget::DropTarget(WindowImpl& window) : m_window(window) {}

DropTarget::~DropTarget() {
    // A window destroyed mid-drag still sends kDragLeave, so targets can run their leave actions.
    if (isDragging())
        dragLeave();
}

GP::Point DropTarget::toWindowUnits(GP::Point p) const {
    const float dpi = m_window.dpi();
    // At 144 DPI the factor is 96 / 144, so the device point (150, 75) becomes (100, 50). A DPI of
    // 0 or less gives a factor of 1.
    const float factor = WindowScale::kBaseDpi / (dpi > 0 ? dpi : WindowScale::kBaseDpi);
    return {static_cast<std::int32_t>(std::lround(p.x * factor)),
            static_cast<std::int32_t>(std::lround(p.y * factor))};
}

std::uint32_t DropTarget::dragEnter(std::shared_ptr<DataObject> data, GP::Point point,
                                    std::uint32_t modifiers, std::uint32_t allowed) {
    m_data = DragData(std::move(data));
    return dragOver(point, modifiers, allowed);
}

std::uint32_t DropTarget::dragOver(GP::Point point, std::uint32_t modifiers,
                                   std::uint32_t allowed) {
    // A drag-over without a preceding enter is refused.
    if (!isDragging())
        return DropEffect::kNone;
    const GP::Point at = toWindowUnits(point);
    tDragOverEvent record;
    record.x = at.x;
    record.y = at.y;
    record.modifiers = modifiers;
    record.data = &m_data;
    record.allowedEffects = allowed;
    WindowBase* owner = m_window.owner();
    // The record's effect is returned only when the window handled the event; without an owner the
    // answer is 0.
    return owner && dispatchDragOver(*owner, record) ? record.effect : DropEffect::kNone;
}

void DropTarget::dragLeave() {
    // Clearing the data first makes isDragging false.
    m_data.reset();
    DragDropState& state = DragDropState::get();
    // The current target is told first, then the listeners of the last drag-over, and only then is
    // the state cleared.
    leave(state.currentTarget);
    state.notifyListeners(Events::kDragLeave, nullptr);
    state.currentTarget = nullptr;
    state.acceptedEffect = 0;
    state.listeners.clear();
}

std::uint32_t DropTarget::drop(std::shared_ptr<DataObject> data, GP::Point point,
                               std::uint32_t modifiers) {
    // The dropped data lives in a local DragData, so record.data is valid only during this call.
    m_data.reset();
    DragData dropped(std::move(data));
    const GP::Point at = toWindowUnits(point);
    tDropEvent record{at.x, at.y, modifiers, &dropped, 0};
    DragDropState& state = DragDropState::get();
    record.effect = state.acceptedEffect;
    // kDrop goes out only with a non-zero accepted effect, so a scroll-only target gets a leave
    // but no drop.
    if (state.currentTarget && record.effect != 0) {
        state.currentTarget->sendEvent(Events::kDrop, &record);
        state.notifyListeners(Events::kDrop, &record);
    }
    if (state.currentTarget) {
        leave(state.currentTarget);
        state.notifyListeners(Events::kDragLeave, nullptr);
    }
    state.currentTarget = nullptr;
    state.acceptedEffect = 0;
    state.listeners.clear();
    // Returns the effect the target may have rewritten, or 0 when no target had accepted.
    return record.effect;
}

bool DropTarget::dispatchDragOver(WindowBase& window, tDragOverEvent& record) {
    if (record.data && record.data->object()) {
        InternalClipBoardFormat internal;
        // An internal drag started in another window is refused before any event is sent, and the
        // drag state is left as it was.
        if (internal.readFrom(*record.data->object()) &&
            internal.windowAddress() != reinterpret_cast<std::uintptr_t>(&window))
            return false;
    }
    DragDropState& state = DragDropState::get();
    const bool handled = window.sendEvent(Events::kDragOver, &record);
    // The state still holds the listeners of the previous drag-over here; they are replaced
    // further down.
    state.notifyListeners(Events::kDragOver, &record);

    EventTarget* previous = state.currentTarget;
    EventTarget* current = nullptr;
    std::uint32_t accepted = 0;
    if (handled) {
        if (record.acceptingTarget) {
            current = record.acceptingTarget;
            // The scroll bit is removed, so an answer of kCopy | kScroll is accepted as kCopy.
            accepted = record.effect & ~DropEffect::kScroll;
        } else if (record.effect == DropEffect::kScroll && !record.listeners.empty()) {
            // A scroll-only answer hands the drag to the first listener with an accepted effect of
            // 0.
            current = record.listeners.front();
        }
    }
    state.currentTarget = current;
    state.acceptedEffect = accepted;
    // The target that lost the drag is told after the new state is stored.
    if (previous && previous != current)
        leave(previous);
    state.listeners = record.listeners;
    return handled;
}

} // namespace Lumo::UIA::DETAIL
