#pragma once
// The high-resolution clock: raw ticks of a monotonic counter and their
// conversion to milliseconds.
#include <cstdint>

namespace Lumo::GP {

class Clock {
public:
    static std::uint64_t ticks();
    // Counter ticks per second, read once on first use and cached.
    static std::uint64_t frequency();
    // ticks × 1000 ÷ frequency, integer division.
    static std::uint64_t ticksToMilliseconds(std::uint64_t ticks);
};

} // namespace Lumo::GP
