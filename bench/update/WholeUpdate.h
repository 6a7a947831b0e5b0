#pragma once
// What the whole-update benchmarks share: the controller (back on the bus
// 300 ms after it leaves it, one dfuDNBUSY of 5 ms per block), the waits the
// update logic makes (summed by the time scale's sleep observer), and one
// update as vq4-update runs it, timed at real time.
#include "gp/TimeScale.h"
#include "hl/DFUDevice.h"
#include "hl/DeviceConfiguration.h"
#include "hl/driver/virtual/VirtualControllerSettings.h"
#include "support/UpdateRecorder.h"
#include "update/VQ4UpdaterUpgradeLogic.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <span>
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
    Testing::UpdateRecorder result;
    g_waitedMs = 0;
    const auto start = Clock::now();
    if (!logic.scanForDevice() || !logic.enterDfuMode() || !result.start(logic))
        return false;
    while (result.load() == IUpdateLogic::eRunning)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    const bool back = logic.scanForDevice();
    const auto took = Clock::now() - start;
    while (logic.isUpdateRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (result.load() != IUpdateLogic::eSucceeded || !back)
        return false;
    times.waits += double(g_waitedMs.load());
    times.overhead += ms(took) - double(g_waitedMs.load());
    return true;
}

// The download alone, to a controller already in DFU mode, on every
// iteration: its waits and the rest (the transfer) as counters.
inline void timeTransfers(benchmark::State& state, Lhl2::DFUDevice& device,
                          std::span<const std::uint8_t> image) {
    double waits = 0, transfer = 0;
    for (auto _ : state) {
        g_waitedMs = 0;
        const auto start = Clock::now();
        Lhl2::DFUDevice::tStatus status;
        if (!device.download(image.data(), std::uint32_t(image.size()), status)) {
            state.SkipWithError("download failed");
            return;
        }
        const auto took = Clock::now() - start;
        waits += double(g_waitedMs.load());
        transfer += ms(took) - double(g_waitedMs.load());
    }
    state.counters["waits_ms"] = benchmark::Counter(waits, benchmark::Counter::kAvgIterations);
    state.counters["transfer_ms"] =
        benchmark::Counter(transfer, benchmark::Counter::kAvgIterations);
}

} // namespace Lumo::Bench
