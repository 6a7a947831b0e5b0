#pragma once
// Every device wait of the program (pauses, searches, polls) goes through
// these helpers, which multiply the wanted duration by a process-wide factor.
// The factor is 1 unless a test, a benchmark or a simulation sets it: a real
// controller must get every wait at full length, so nothing here reads the
// environment. The front ends take LUMO_TIME_SCALE (environmentFactor) only
// while they simulate the controller.
#include <chrono>
#include <optional>

namespace Lumo::GP {

class TimeScale {
public:
    static double factor();
    // A factor of 0 or below, or not a number, is ignored.
    static void setFactor(double factor);
    // LUMO_TIME_SCALE as a factor, when it holds one (a positive finite
    // number); for simulations only.
    static std::optional<double> environmentFactor();

    static std::chrono::nanoseconds scaled(std::chrono::milliseconds duration);
    // Sleeps for the scaled duration.
    static void sleep(std::chrono::milliseconds duration);
    // Sleeps for the scaled duration; on a Boost thread this is an
    // interruption point, so an interruption request ends it at once.
    static void sleepInterruptible(std::chrono::milliseconds duration);

    // Tests watch the waits a component makes (unscaled durations) without
    // timing them.
    using SleepObserver = void (*)(std::chrono::milliseconds);
    static void setSleepObserver(SleepObserver observer);
};

// A point in time a scaled duration from now.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds duration);
    bool expired() const;
    std::chrono::nanoseconds remaining() const;
    std::chrono::steady_clock::time_point when() const { return m_when; }

private:
    std::chrono::steady_clock::time_point m_when;
};

} // namespace Lumo::GP
