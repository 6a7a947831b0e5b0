#pragma once
// What the whole-update benchmarks share: the controller (back on the bus
// 300 ms after it leaves it, one dfuDNBUSY of 5 ms per block), the waits the
// update logic makes (summed by the time scale's sleep observer), and one
// update as vq4-update runs it, timed at real time.
#include "VQ4UpdaterUpgradeLogic.h"
#include "gp/TimeScale.h"
#include "hl/DeviceConfiguration.h"
#include "hl/driver/VirtualControllerSettings.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

namespace Lumo::Bench {

using Clock = std::chrono::steady_clock;

inline std::atomic<long long> g_waitedMs{0};

inline void countWait(std::chrono::milliseconds d) {
    g_waitedMs += d.count();
}

inline Lhl2::VirtualControllerSettings updateController(bool tolerant) {
    Lhl2::VirtualControllerSettings s;
    s.releaseNumber = 0x0026;
    s.reenumerationDelay = std::chrono::milliseconds(300);
    s.rebootDelay = std::chrono::milliseconds(300);
    s.pollTimeoutMs = 5;
    s.busyPollsPerBlock = 1;
    if (tolerant)
        s.attributes |= Lhl2::Dfu::kManifestationTolerant;
    return s;
}

inline double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Accumulates one update's prescribed waits and the rest of its time.
struct tUpdateTimes {
    double waits = 0;
    double overhead = 0;

    void report(benchmark::State& state) const {
        state.counters["waits_ms"] = benchmark::Counter(waits, benchmark::Counter::kAvgIterations);
        state.counters["overhead_ms"] =
            benchmark::Counter(overhead, benchmark::Counter::kAvgIterations);
    }
};

// Scan, switch into DFU mode, the worker's update to its result, and the
// first look for the controller afterwards; the timer runs throughout.
inline bool timeOneUpdate(VQ4UpdaterUpgradeLogic& logic, tUpdateTimes& times) {
    VQ4UpdaterUpgradeLogic::UpdateResult result{VQ4UpdaterUpgradeLogic::kRunning};
    g_waitedMs = 0;
    const auto start = Clock::now();
    if (!logic.scanForDevice() || !logic.enterDfuMode() || !logic.startUpdate(result))
        return false;
    while (result.load() == VQ4UpdaterUpgradeLogic::kRunning)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    const bool back = logic.scanForDevice();
    const auto took = Clock::now() - start;
    while (logic.isUpdateRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (result.load() != VQ4UpdaterUpgradeLogic::kSucceeded || !back)
        return false;
    times.waits += double(g_waitedMs.load());
    times.overhead += ms(took) - double(g_waitedMs.load());
    return true;
}

} // namespace Lumo::Bench
