/*
 * Feeds mouse events to drag detection and calls startDrag from the recorded press point when
 * detection answers eStartDrag.
 */
#include "uia/clipboard/DragDropSource.h"

namespace Lumo::UIA {

int DragDropSource::offerDragEvent(std::uint32_t type, const void* data) {
    const GP::Point press = pressPoint();
    const int answer = offerMouseEvent(type, data);
    if (answer == eStartDrag)
        startDrag(press);
    return answer;
}

} // namespace Lumo::UIA
