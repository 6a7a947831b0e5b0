/*
 * Routes drag-and-drop events to two lists of handlers: typed ones, keyed by the type of an
 * internal drag item, and generic ones. A drag-over picks the accepting handler and remembers it
 * in m_accepting by list and index. Drop and leave then run that handler's actions. Indexes stay
 * valid because the lists only grow. The destructor removes the target's address from the global
 * drag state.
 */
#include "uia/clipboard/DragDropEventTarget.h"

#include "uia/clipboard/DragDropState.h"
#include "uia/clipboard/IDragDropDelegate.h"
#include "uia/loop/EventTypes.h"

namespace Lumo::UIA {

DragDropEventTarget::DragDropEventTarget() = default;

DragDropEventTarget::~DragDropEventTarget() {
    // Without this, the drag state could still hold this address as current target, source or
    // listener after destruction.
    DETAIL::DragDropState::forget(this);
}

void DragDropEventTarget::addDropHandler(tDropHandler handler) {
    m_generic.push_back(std::move(handler));
}

void DragDropEventTarget::addTypedDropHandler(tTypedDropHandler handler) {
    m_typed.push_back(std::move(handler));
}

bool DragDropEventTarget::handleEvent(std::uint32_t type, void* data) {
    switch (type) {
    case Events::kDragOver:
        // A drag-over without a record is answered as not handled.
        return data && onDragOver(*static_cast<tDragOverEvent*>(data));
    case Events::kDrop:
        if (data)
            onDrop(*static_cast<tDropEvent*>(data));
        // Drop, leave and source-done answer handled even with no record or no accepting handler.
        return true;
    case Events::kDragLeave:
        onLeave();
        return true;
    case Events::kDragSourceDone:
        if (data)
            onDragSourceDone(static_cast<tDragSourceDone*>(data)->outcome);
        return true;
    default:
        return false;
    }
}

void DragDropEventTarget::onNotification(int code, void* /*data*/) {
    // Only a forwarded kDragLeave acts; other notification codes are ignored.
    if (code == static_cast<int>(Events::kDragLeave))
        onLeave();
}

bool DragDropEventTarget::onDragOver(tDragOverEvent& record) {
    std::optional<tAccepting> found;
    if (record.data && !m_typed.empty()) {
        // Typed handlers are tried only when the delegate finds an internal item in the drag data,
        // and only those whose type equals the item's.
        if (auto item = IDragDropDelegate::current().anyInternalItem(*record.data)) {
            // The first accepting typed handler wins, and generic handlers are then not asked.
            for (std::size_t i = 0; i < m_typed.size() && !found; ++i) {
                tTypedDropHandler& h = m_typed[i];
                if (h.type == item->type() && h.accepts && h.accepts(*item, record))
                    found = tAccepting{true, i, item};
            }
        }
    }
    for (std::size_t i = 0; !found && i < m_generic.size(); ++i)
        if (m_generic[i].accepts && m_generic[i].accepts(record))
            found = tAccepting{false, i, nullptr};
    // Without a taker the accepting handler stays until the window layer
    // sends kDragLeave, which runs its leave action.
    if (!found)
        return false;
    // Going from typed handler 0 to generic handler 0 counts as a change (the list differs), so
    // the old handler's leave runs. A handler that keeps accepting gets no leave.
    if (m_accepting && (m_accepting->typed != found->typed || m_accepting->index != found->index))
        onLeave(); // another handler of this target takes over
    m_accepting = std::move(found);
    record.acceptingTarget = this;
    return true;
}

void DragDropEventTarget::onDrop(tDropEvent& record) {
    if (!m_accepting)
        return;
    // A copy holds the item alive and the index fixed even if the drop action clears m_accepting;
    // m_accepting itself stays set until kDragLeave.
    const tAccepting accepting = *m_accepting;
    if (accepting.typed) {
        if (m_typed[accepting.index].drop)
            m_typed[accepting.index].drop(*accepting.item, record);
    } else if (m_generic[accepting.index].drop) {
        m_generic[accepting.index].drop(record);
    }
}

void DragDropEventTarget::onLeave() {
    if (!m_accepting)
        return;
    const tAccepting accepting = *m_accepting;
    // Cleared before the leave action runs, so a leave action that triggers another leave finds
    // nothing and does not run twice.
    m_accepting.reset();
    const auto& leave =
        accepting.typed ? m_typed[accepting.index].leave : m_generic[accepting.index].leave;
    if (leave)
        leave();
}

} // namespace Lumo::UIA
