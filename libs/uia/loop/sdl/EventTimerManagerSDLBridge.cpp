/*
 * Maps the manager's system timer onto one periodic timer of the loop, whose call forwards each
 * firing to the served manager's tick().
 */
#include "uia/loop/sdl/EventTimerManagerSDLBridge.h"

#include "uia/loop/EventTimerManager.h"
#include "uia/loop/sdl/MainLoopSDL.h"

namespace Lumo::UIA {

void EventTimerManagerSDLBridge::start(int periodMilliseconds) {
    // A nonzero id means running, so a second start keeps the first period.
    if (m_timerId != 0)
        return;
    m_timerId = m_loop.startPeriodic(std::chrono::milliseconds(periodMilliseconds), [this] {
        if (m_manager)
            m_manager->tick();
    });
}

void EventTimerManagerSDLBridge::stop() {
    if (m_timerId == 0)
        return;
    m_loop.stopPeriodic(m_timerId);
    m_timerId = 0;
}

} // namespace Lumo::UIA
