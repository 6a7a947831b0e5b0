#pragma once
// The busy wheel of the wizard's information panel: a bar whose only style
// attribute "step" ("S0" … "S11") picks one of the twelve frames of its
// picture. The wizard switches it on when an update starts and calls
// onTimer on each of its own timer calls; the frame changes on every second
// call, so at the 40 ms tick the wheel turns once in 960 ms. It requests no
// timer of its own.
#include "lwl/Bar.h"

#include <cstdint>

namespace Lumo {

class SpinningProgressWheel : public Lwl::Bar {
public:
    static constexpr std::uint32_t kFrames = 12;

    SpinningProgressWheel();
    ~SpinningProgressWheel() override;

    // Advances the wheel while it runs.
    void onTimer() override;

    // Shown and running, counters at 0; the "step" attribute stays as it is
    // until the first frame change.
    void start();
    // Hidden and not running.
    void stop();

    bool running() const { return m_running; }
    std::int32_t tickCount() const { return m_tickCount; }
    std::uint32_t step() const { return m_step; }

private:
    bool m_running = false;
    std::int32_t m_tickCount = 0;
    std::uint32_t m_step = 0;
};

} // namespace Lumo
