#pragma once
// What the program knows about the drag going on, process-wide and used on
// the user-interface thread only: the drop target that accepted the drag
// and with which effect, the listeners of the last drag-over, the source's
// event target and completion, whether a drag of the program runs, and the
// item of the last item drag (kept alive until the next one).
//
// Event targets are held by address; one that goes away while named here
// calls forget, so no event reaches it afterwards.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Lumo::UIA {
class DragItem;
class EventTarget;
class WindowBase;
} // namespace Lumo::UIA

namespace Lumo::UIA::DETAIL {

struct DragDropState {
    EventTarget* currentTarget = nullptr;
    std::uint32_t acceptedEffect = 0;
    std::vector<EventTarget*> listeners;
    EventTarget* sourceTarget = nullptr;
    std::function<void()> completion;
    bool dragInProgress = false;
    std::shared_ptr<DragItem> item;
    const WindowBase* itemWindow = nullptr;

    static DragDropState& get();
    // Removes the target from every place it is named.
    static void forget(const EventTarget* target);
    // Sends the event to each listener as a notification.
    void notifyListeners(std::uint32_t type, void* data) const;
};

} // namespace Lumo::UIA::DETAIL
