/*
 * Runs a small state machine over mouse events. A qualifying left press records its point and
 * time. Later moves compare the squared distance and the elapsed time against the limits. Any
 * other button event or a mouse leave drops the record.
 */
#include "uia/clipboard/DropSource.h"

#include "gp/Clock.h"
#include "uia/loop/EventTypes.h"
#include "uia/window/WindowEvents.h"

namespace Lumo::UIA {
namespace {

// Moves of up to this squared distance from the press are a shaky click.
constexpr std::int64_t kSlop = 7;

std::uint64_t nowMilliseconds() {
    return GP::Clock::ticksToMilliseconds(GP::Clock::ticks());
}

} // namespace

DropSource::DropSource() = default;
DropSource::~DropSource() = default;

int DropSource::offerMouseEvent(std::uint32_t type, const void* data) {
    // A missing record answers eNone and leaves any recorded press in place.
    if (!data)
        return eNone;
    switch (type) {
    case Events::kMouseButton: {
        const auto& button = *static_cast<const tMouseButtonEvent*>(data);
        // Every button event, a release included, clears the old press before a new one is
        // considered.
        m_pressed = false;
        if (button.button != tMouseButtonEvent::eLeft || button.kind != tMouseButtonEvent::ePress ||
            !m_enabled || !mayStartDrag(button))
            return eNone;
        m_pressed = true;
        m_pressPoint = {button.x, button.y};
        m_pressTime = nowMilliseconds();
        return eTracking;
    }
    case Events::kMouseLeave:
        m_pressed = false;
        return eNone;
    case Events::kMouseMove:
    case Events::kMouseMoveCaptured: {
        if (!m_pressed)
            return eNone;
        const auto& move = *static_cast<const tMouseMoveEvent*>(data);
        const std::int64_t dx = move.x - m_pressPoint.x;
        const std::int64_t dy = move.y - m_pressPoint.y;
        // Compares squared distances: a move of (2, 1) gives 5 and keeps tracking, while (2, 2)
        // gives 8 and passes the slop.
        if (dx * dx + dy * dy <= kSlop)
            return eTracking;
        // With the default delay of 0, the drag starts on the first move beyond the slop.
        if (nowMilliseconds() - m_pressTime < m_delay)
            return eTracking;
        // The record is cleared, so later moves answer eNone until a new press.
        m_pressed = false;
        return eStartDrag;
    }
    default:
        return eNone;
    }
}

} // namespace Lumo::UIA
