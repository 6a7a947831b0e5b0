/*
 * Drives an update from the test's thread. start records the logic and clears what was seen. load
 * and await call pollUpdate, through which the observer callbacks fill in the outcome.
 */
#include "support/UpdateRecorder.h"

#include <chrono>
#include <thread>

namespace Lumo::Testing {

bool UpdateRecorder::start(IUpdateLogic& logic) {
    m_logic = &logic;
    m_phases.clear();
    m_acknowledged = 0;
    const bool started = logic.startUpdate(*this);
    // The outcome is reset after startUpdate returns, so whatever was reported during the start
    // itself is replaced by eRunning or eNotStarted.
    m_outcome = IUpdateLogic::tOutcome();
    m_outcome.result = started ? IUpdateLogic::eRunning : IUpdateLogic::eNotStarted;
    return started;
}

std::int32_t UpdateRecorder::load() {
    if (m_logic)
        m_logic->pollUpdate();
    return m_outcome.result;
}

std::int32_t UpdateRecorder::await() {
    // At most 60000 one-millisecond sleeps, about a minute, stopping as soon as pollUpdate returns
    // false.
    for (int i = 0; i < 60000 && m_logic && m_logic->pollUpdate(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_outcome.result;
}

} // namespace Lumo::Testing
