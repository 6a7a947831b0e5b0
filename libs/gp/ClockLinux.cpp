#include "gp/Clock.h"

#include <ctime>
#include <mutex>

namespace Lumo::GP {

std::uint64_t Clock::ticks() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000000000u + std::uint64_t(ts.tv_nsec);
}

std::uint64_t Clock::frequency() {
    // CLOCK_MONOTONIC counts nanoseconds whatever its resolution.
    static std::once_flag once;
    static std::uint64_t cached = 0;
    std::call_once(once, [] { cached = 1000000000u; });
    return cached;
}

std::uint64_t Clock::ticksToMilliseconds(std::uint64_t ticks) {
    // Split to avoid overflowing ticks × 1000 for large tick counts.
    std::uint64_t f = frequency();
    return (ticks / f) * 1000u + (ticks % f) * 1000u / f;
}

} // namespace Lumo::GP
