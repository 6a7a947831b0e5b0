#pragma once
// The drag side of a widget: drag detection (DropSource) that starts the
// widget's drag when the pointer has moved far enough from a press. A
// widget that can be dragged answers mayStartDrag and starts the drag in
// startDrag, through IDragDropDelegate; the outcome arrives as
// kDragSourceDone at the event target it names.
#include "uia/clipboard/DropSource.h"

namespace Lumo::UIA {

class DragDropSource : public DropSource {
public:
    // Nothing is dragged unless a subclass says so.
    bool mayStartDrag(const tMouseButtonEvent& /*press*/) override { return false; }
    // Offers the event to the detection and starts the drag when it says
    // so; the answer is the detection's (DropSource::eAnswer).
    int offerDragEvent(std::uint32_t type, const void* data);

protected:
    // The drag starts from the recorded press point.
    virtual void startDrag(GP::Point /*pressPoint*/) {}
};

} // namespace Lumo::UIA
