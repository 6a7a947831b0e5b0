#pragma once
// Tells from a window's mouse events when a drag starts: a left press that
// the owner agrees may start one is recorded, and a later move of more than
// √7 pixels, once the delay has passed, starts the drag. Offered each mouse
// event (codes and records of WindowEvents.h, points local to the widget or
// window) before the owner handles it.
#include "gp/Point.h"

#include <cstdint>

namespace Lumo::UIA {

struct tMouseButtonEvent;

class DropSource {
public:
    enum eAnswer : int {
        eNone = 0,      // not about a drag
        eTracking = 1,  // a press was recorded, or the pointer stays near it
        eStartDrag = 2, // the drag starts now (the record is cleared)
    };

    DropSource();
    virtual ~DropSource();

    // May a drag start from this left press?
    virtual bool mayStartDrag(const tMouseButtonEvent& press) = 0;
    // How long after the press a drag may start at the earliest.
    virtual void setDragDelay(std::uint32_t milliseconds) { m_delay = milliseconds; }

    int offerMouseEvent(std::uint32_t type, const void* data);

    void setDragEnabled(bool on) { m_enabled = on; }
    bool isDragEnabled() const { return m_enabled; }
    bool hasPress() const { return m_pressed; }
    GP::Point pressPoint() const { return m_pressPoint; }

private:
    bool m_enabled = true;
    bool m_pressed = false;
    GP::Point m_pressPoint;
    std::uint64_t m_pressTime = 0; // milliseconds
    std::uint32_t m_delay = 0;
};

} // namespace Lumo::UIA
