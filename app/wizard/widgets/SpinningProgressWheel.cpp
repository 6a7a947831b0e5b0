/*
 * Advances the busy wheel while it runs: every second timer call moves the frame on, wrapping at
 * kFrames, and writes it as the "step" attribute; start and stop show and hide it.
 */
#include "wizard/widgets/SpinningProgressWheel.h"

#include <cstdio>

namespace Lumo {

SpinningProgressWheel::SpinningProgressWheel() = default;

SpinningProgressWheel::~SpinningProgressWheel() = default;

void SpinningProgressWheel::onTimer() {
    if (!m_running)
        return;
    ++m_tickCount;
    // Odd ticks are skipped, so ticks 2, 4 and 6 give frames 1, 2 and 3, and tick 24 wraps back to
    // frame 0.
    if (m_tickCount % 2 != 0)
        return;
    m_step = (m_step + 1) % kFrames;
    char value[16];
    std::snprintf(value, sizeof value, "S%u", m_step);
    setAttribute("step", value);
}

void SpinningProgressWheel::start() {
    setVisible(true);
    m_running = true;
    m_tickCount = 0;
    m_step = 0;
}

void SpinningProgressWheel::stop() {
    setVisible(false);
    m_running = false;
}

} // namespace Lumo
