#pragma once
// An update's observer for tests: what the update reported, polled from
// the test's own thread.
#include "update/IUpdateLogic.h"
#include "update/IUpdateObserver.h"

#include <cstdint>
#include <vector>

namespace Lumo::Testing {

class UpdateRecorder : public IUpdateObserver {
public:
    // Starts the update with this recorder as its observer: the result is
    // eRunning when it started, eNotStarted when it was refused.
    bool start(IUpdateLogic& logic);
    // The result after delivering what the update reported so far.
    std::int32_t load();
    // Polls until the outcome is in (a guard against hangs, not a timing);
    // eRunning when the update ended without one.
    std::int32_t await();

    const IUpdateLogic::tOutcome& outcome() const { return m_outcome; }
    const std::vector<IUpdateLogic::ePhase>& phases() const { return m_phases; }
    std::uint32_t acknowledged() const { return m_acknowledged; }

    void onPhase(IUpdateLogic::ePhase phase) override { m_phases.push_back(phase); }
    void onProgress(std::uint32_t acknowledged, std::uint32_t) override {
        m_acknowledged = acknowledged;
    }
    void onFinished(const IUpdateLogic::tOutcome& outcome) override { m_outcome = outcome; }

private:
    static IUpdateLogic::tOutcome notStarted() {
        IUpdateLogic::tOutcome none;
        none.result = IUpdateLogic::eNotStarted;
        return none;
    }

    IUpdateLogic* m_logic = nullptr;
    IUpdateLogic::tOutcome m_outcome = notStarted();
    std::vector<IUpdateLogic::ePhase> m_phases;
    std::uint32_t m_acknowledged = 0;
};

} // namespace Lumo::Testing
