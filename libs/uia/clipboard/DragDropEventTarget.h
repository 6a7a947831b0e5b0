#pragma once
// An event target that takes drops through handlers: the base the widget
// toolkit gives its widgets. On kDragOver the typed handlers are tried
// first, when the drag holds an internal item of their type, then the
// generic handlers; the first whose acceptance test agrees becomes the
// accepting handler, the target names itself the accepting target and
// answers handled. The acceptance test chooses the effect (it writes the
// record's effect; an effect of 0 accepts without allowing a drop). kDrop
// runs the accepting handler's drop action; kDragLeave (event or
// notification) runs its leave action and clears it. A source's
// kDragSourceDone reaches onDragSourceDone.
#include "uia/clipboard/DragDropEvents.h"
#include "uia/clipboard/DragItem.h"
#include "uia/loop/EventTarget.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Lumo::UIA {

class DragDropEventTarget : public EventTarget {
public:
    struct tDropHandler {
        std::function<bool(tDragOverEvent&)> accepts;
        std::function<void(tDropEvent&)> drop;
        std::function<void()> leave;
    };
    struct tTypedDropHandler {
        std::uint32_t type = 0;
        std::function<bool(DragItem&, tDragOverEvent&)> accepts;
        std::function<void(DragItem&, tDropEvent&)> drop;
        std::function<void()> leave;
    };

    DragDropEventTarget();
    // Forgets this target in the program's drag state.
    ~DragDropEventTarget() override;

    void addDropHandler(tDropHandler handler);
    void addTypedDropHandler(tTypedDropHandler handler);
    bool hasAcceptingHandler() const { return m_accepting.has_value(); }

    bool handleEvent(std::uint32_t type, void* data) override;
    void onNotification(int code, void* data) override;

protected:
    virtual void onDragSourceDone(std::uint32_t /*outcome*/) {}

private:
    struct tAccepting {
        bool typed = false;
        std::size_t index = 0;
        std::shared_ptr<DragItem> item;
    };
    bool onDragOver(tDragOverEvent& record);
    void onDrop(tDropEvent& record);
    void onLeave();

    std::vector<tTypedDropHandler> m_typed;
    std::vector<tDropHandler> m_generic;
    std::optional<tAccepting> m_accepting;
};

} // namespace Lumo::UIA
