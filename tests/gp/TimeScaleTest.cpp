/*
 * Tests TimeScale, a process-wide factor applied to durations passed to scaled, sleep and
 * Deadline, and the parser for the LUMO_TIME_SCALE environment value. The factor starts at 1 even
 * when the environment names one. setFactor ignores zero, negative and NaN values.
 * sleepInterruptible ends with boost::thread_interrupted when its thread is interrupted.
 */
#include "gp/TimeScale.h"

#include <boost/thread/thread.hpp>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace Lumo::GP;
using namespace std::chrono_literals;

class TimeScaleTest : public ::testing::Test {
protected:
    // The factor is global, so each test saves it and puts it back. This keeps one test's setting
    // from changing the timing of the next.
    void SetUp() override { saved = TimeScale::factor(); }
    void TearDown() override { TimeScale::setFactor(saved); }
    double saved = 1;
};

// The test program runs with LUMO_TIME_SCALE=0.01 in its environment: the
// foundation leaves it to a simulation to apply.
TEST_F(TimeScaleTest, EnvironmentAloneChangesNothing) {
    EXPECT_EQ(TimeScale::factor(), 1.0);
    EXPECT_EQ(TimeScale::environmentFactor(), 0.01);
    // Empty, zero, negative, NaN and text or trailing characters all give no factor.
    for (const char* bad : {"", "0", "-2", "nan", "fast", "0.5x"}) {
        setenv("LUMO_TIME_SCALE", bad, 1);
        EXPECT_FALSE(TimeScale::environmentFactor()) << bad;
    }
    // Writes back the value the first expectation relied on, for tests that run after this one.
    setenv("LUMO_TIME_SCALE", "0.01", 1);
}

TEST_F(TimeScaleTest, DurationsAreMultipliedByTheFactor) {
    TimeScale::setFactor(0.001);
    // 5000 ms times 0.001 is 5 ms, and 500 ms times 2 is 1000 ms.
    EXPECT_EQ(TimeScale::scaled(5000ms), 5ms);
    TimeScale::setFactor(2);
    EXPECT_EQ(TimeScale::scaled(500ms), 1000ms);
}

TEST_F(TimeScaleTest, MeaninglessFactorsAreIgnored) {
    TimeScale::setFactor(0.5);
    TimeScale::setFactor(0);
    TimeScale::setFactor(-1);
    TimeScale::setFactor(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(TimeScale::factor(), 0.5);
}

TEST_F(TimeScaleTest, DeadlineOfAScaledDurationExpires) {
    TimeScale::setFactor(0.0001);
    Deadline d(1000ms); // 100 microseconds
    // The scaled sleep is 200 microseconds, twice the deadline's 100, so the deadline has expired
    // and the remaining time is clamped to zero.
    TimeScale::sleep(2000ms);
    EXPECT_TRUE(d.expired());
    EXPECT_EQ(d.remaining(), 0ns);
    TimeScale::setFactor(1);
    // At factor 1, a one-minute deadline cannot have passed yet.
    EXPECT_FALSE(Deadline(60000ms).expired());
}

TEST_F(TimeScaleTest, InterruptibleSleepEndsOnInterruption) {
    // An hour-long sleep that only ends through interruption: the join would
    // never return otherwise.
    bool interrupted = false;
    boost::thread worker([&] {
        try {
            TimeScale::sleepInterruptible(std::chrono::milliseconds(3600 * 1000));
        } catch (const boost::thread_interrupted&) {
            interrupted = true;
        }
    });
    // Boost keeps an interruption request pending until the thread reaches an interruption point,
    // so this may run before the sleep has even begun.
    worker.interrupt();
    worker.join();
    EXPECT_TRUE(interrupted);
}
