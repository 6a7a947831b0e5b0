/*
 * Keeps the factor and the observer in process-wide atomics. Each sleep reports the unscaled
 * duration to the observer, then sleeps for that duration times the factor. A deadline fixes its
 * end time with the factor in force when it is constructed.
 */
#include "gp/TimeScale.h"

#include <atomic>
#include <boost/thread/thread.hpp>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace Lumo::GP {
namespace {

std::atomic<double>& factorStore() {
    // Made on first call, so it is ready even when used during another static's initialization.
    static std::atomic<double> value{1.0};
    return value;
}

std::atomic<TimeScale::SleepObserver> g_observer{nullptr};

void observe(std::chrono::milliseconds duration) {
    if (auto observer = g_observer.load())
        observer(duration);
}

} // namespace

void TimeScale::setSleepObserver(SleepObserver observer) {
    g_observer.store(observer);
}

double TimeScale::factor() {
    return factorStore().load();
}

std::optional<double> TimeScale::environmentFactor() {
    const char* text = std::getenv("LUMO_TIME_SCALE");
    if (!text || !*text)
        return std::nullopt;
    char* end = nullptr;
    // The whole text must be a number: "0.5" gives 0.5, while "0.5x", "0", "inf" and "nan" give
    // nothing.
    double value = std::strtod(text, &end);
    if (*end != '\0' || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

void TimeScale::setFactor(double factor) {
    if (std::isfinite(factor) && factor > 0)
        factorStore().store(factor);
}

std::chrono::nanoseconds TimeScale::scaled(std::chrono::milliseconds duration) {
    // Rounded to the nearest nanosecond: 250 ms at factor 0.1 gives 25,000,000 ns.
    double ns = double(duration.count()) * 1e6 * factor();
    return std::chrono::nanoseconds(static_cast<long long>(std::llround(ns)));
}

void TimeScale::sleep(std::chrono::milliseconds duration) {
    observe(duration);
    std::this_thread::sleep_for(scaled(duration));
}

void TimeScale::sleepInterruptible(std::chrono::milliseconds duration) {
    observe(duration);
    boost::this_thread::sleep_for(boost::chrono::nanoseconds(scaled(duration).count()));
}

Deadline::Deadline(std::chrono::milliseconds duration)
    : m_when(std::chrono::steady_clock::now() + TimeScale::scaled(duration)) {}

bool Deadline::expired() const {
    return std::chrono::steady_clock::now() >= m_when;
}

std::chrono::nanoseconds Deadline::remaining() const {
    auto left = m_when - std::chrono::steady_clock::now();
    // A passed deadline gives 0, never a negative time.
    return left.count() > 0 ? std::chrono::duration_cast<std::chrono::nanoseconds>(left)
                            : std::chrono::nanoseconds(0);
}

} // namespace Lumo::GP
