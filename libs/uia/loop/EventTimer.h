#pragma once
// One periodic timer of the EventTimerManager: a node of its list, sorted by
// priority. Times are in milliseconds; the interval is a multiple of the
// manager's period.
#include <cstdint>

namespace Lumo::UIA {

class EventTarget;

struct EventTimer {
    EventTimer* previous = nullptr;
    EventTimer* next = nullptr;
    int interval = 0;
    int remaining = 0;
    std::int32_t priority = 0;
    EventTarget* target = nullptr;
    // Ticks of this node in progress; a busy node is only marked removed.
    std::int32_t busy = 0;
    bool removed = false;
};

} // namespace Lumo::UIA
