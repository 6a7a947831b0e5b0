#pragma once
// The event timer manager's system timer: a periodic timer of the
// application's own message loop.
#include "uia/loop/AbstractEventTimerManagerOsBridge.h"

#include <cstdint>

namespace Lumo::UIA {
namespace DETAIL {
class MainLoopSDL;
}

class EventTimerManagerSDLBridge : public AbstractEventTimerManagerOsBridge {
public:
    explicit EventTimerManagerSDLBridge(DETAIL::MainLoopSDL& loop) : m_loop(loop) {}
    ~EventTimerManagerSDLBridge() override { stop(); }

    void start(int periodMilliseconds) override;
    void stop() override;
    bool running() const { return m_timerId != 0; }

private:
    DETAIL::MainLoopSDL& m_loop;
    std::uint64_t m_timerId = 0; // 0 while stopped
};

} // namespace Lumo::UIA
