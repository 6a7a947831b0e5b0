// The message loop's cost at rest and the latency of postToMainThread.
//
// Idle loop: an application with one window tick (40 ms) runs for a few
// seconds of wall time; the process's CPU time per second of wall time is
// the figure. Reference: the plain SDL loop that waits in
// SDL_WaitEventTimeout(40 ms) and does nothing else, measured in the same run.
//
// Latency: a worker posts a call stamped with the time of posting while the
// loop is at rest; the call records how long it took to run. Reference: the
// same hand-over through a bare mutex and condition variable.
//
// With LUMO_BENCH_WINDOW=1 the loop also shows an SDL window (needs a
// display, e.g. under xvfb-run), which lets it wait inside SDL.
#include "uia/application/Application.h"
#include "uia/loop/EventTypes.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

using namespace Lumo::UIA;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint64_t kIdleMicroseconds = 3'000'000;
constexpr int kSamples = 400;

double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

struct Tick : EventTarget {
    bool handleEvent(std::uint32_t type, void*) override { return type == Events::kTick && ++n; }
    int n = 0;
};

// An optional shown window, so the loop can wait inside SDL.
struct Window {
    Window() {
        const char* want = std::getenv("LUMO_BENCH_WINDOW");
        if (!want || std::string(want) != "1" || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return;
        window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_SHOWN);
    }
    ~Window() {
        if (window) {
            SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
    SDL_Window* window = nullptr;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double percentile99(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() * 99 / 100];
}

// Runs the application's loop at rest for kIdleMicroseconds and returns the
// CPU share of one core in percent.
double idleApplicationCpuPercent(int& ticks, bool& windowShown) {
    Window window;
    windowShown = window.window != nullptr;
    Application app;
    Tick tick;
    app.eventTimerManager().addTimer(&tick, 0, -10);
    double cpu0 = 0, wall0 = 0, percent = 0;
    std::uint64_t start = 0, stop = 0;
    // Let the window appear before measuring.
    app.startTimer(start, 300'000, [&] {
        cpu0 = cpuSeconds();
        wall0 = wallSeconds();
        tick.n = 0;
        app.startTimer(stop, kIdleMicroseconds, [&] {
            percent = (cpuSeconds() - cpu0) / (wallSeconds() - wall0) * 100;
            app.quit();
        });
    });
    app.run();
    ticks = tick.n;
    return percent;
}

double idleSdlCpuPercent() {
    Window window;
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    double cpu0 = cpuSeconds(), wall0 = wallSeconds();
    SDL_Event event;
    while (wallSeconds() - wall0 < kIdleMicroseconds * 1e-6)
        SDL_WaitEventTimeout(&event, 40);
    double percent = (cpuSeconds() - cpu0) / (wallSeconds() - wall0) * 100;
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    return percent;
}

void BM_IdleLoopCpu(benchmark::State& state) {
    for (auto _ : state) {
        int ticks = 0;
        bool shown = false;
        double loop = idleApplicationCpuPercent(ticks, shown);
        double reference = idleSdlCpuPercent();
        state.counters["cpu_percent"] = loop;
        state.counters["ticks_per_s"] = ticks / (kIdleMicroseconds * 1e-6);
        state.counters["ref_sdl_wait_cpu_percent"] = reference;
        state.counters["ratio_to_ref"] = loop / reference;
        state.counters["window_shown"] = shown;
    }
}

std::vector<double> applicationLatencies() {
    Window window;
    Application app;
    Tick tick;
    app.eventTimerManager().addTimer(&tick, 0, -10);
    std::vector<double> latencies;
    latencies.reserve(kSamples);
    std::atomic<int> done{0};
    std::thread worker([&] {
        for (int i = 0; i < kSamples; ++i) {
            // Let the loop go back to rest between posts.
            std::this_thread::sleep_for(std::chrono::microseconds(1500 + (i % 7) * 300));
            auto posted = Clock::now();
            app.postToMainThread([&, posted] {
                latencies.push_back(
                    std::chrono::duration<double, std::micro>(Clock::now() - posted).count());
                done.fetch_add(1);
            });
            while (done.load() <= i)
                std::this_thread::yield();
        }
        app.postToMainThread([&] { app.quit(); });
    });
    app.run();
    worker.join();
    return latencies;
}

std::vector<double> conditionVariableLatencies() {
    std::mutex mutex;
    std::condition_variable cv;
    bool ready = false, stop = false;
    Clock::time_point posted;
    std::vector<double> latencies;
    std::thread main([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            cv.wait(lock, [&] { return ready || stop; });
            if (stop && !ready)
                return;
            latencies.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - posted).count());
            ready = false;
            cv.notify_all();
        }
    });
    for (int i = 0; i < kSamples; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(1500 + (i % 7) * 300));
        {
            std::lock_guard lock(mutex);
            posted = Clock::now();
            ready = true;
        }
        cv.notify_all();
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return !ready; });
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    cv.notify_all();
    main.join();
    return latencies;
}

void BM_PostToMainThreadLatency(benchmark::State& state) {
    for (auto _ : state) {
        auto loop = applicationLatencies();
        auto reference = conditionVariableLatencies();
        state.counters["median_us"] = median(loop);
        state.counters["p99_us"] = percentile99(loop);
        state.counters["ref_cv_median_us"] = median(reference);
        state.counters["ratio_to_ref"] = median(loop) / median(reference);
    }
}

} // namespace

BENCHMARK(BM_IdleLoopCpu)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PostToMainThreadLatency)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
