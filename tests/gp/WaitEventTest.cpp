/*
 * Checks the event's two waiting forms. A set() from another thread wakes a blocked wait(), and
 * the event then stays set until reset(). waitAny gives the index of an event that is set, or -1
 * on timeout, and passes over null entries.
 */
#include "gp/WaitEvent.h"

#include <gtest/gtest.h>
#include <thread>

using namespace Lumo::GP;
using namespace std::chrono_literals;

TEST(WaitEventTest, SetFromAnotherThreadWakesTheWaiterAndStaysSet) {
    WaitEvent e;
    EXPECT_FALSE(e.waitFor(0ns));
    std::thread t([&] { e.set(); });
    e.wait();
    t.join();
    EXPECT_TRUE(e.waitFor(0ns));
    e.reset();
    EXPECT_FALSE(e.isSet());
}

TEST(WaitEventTest, WaitAnyNamesTheFirstSetEventOrTimesOut) {
    WaitEvent done, cancel;
    EXPECT_EQ(WaitEvent::waitAny({&done, &cancel}, 1ms), -1);
    std::thread t([&] { cancel.set(); });
    EXPECT_EQ(WaitEvent::waitAny({&done, &cancel}, std::chrono::hours(1)), 1);
    t.join();
    done.set();
    EXPECT_EQ(WaitEvent::waitAny({&done, &cancel}, 0ns), 0);
    EXPECT_EQ(WaitEvent::waitAny({nullptr, &cancel}, 0ns), 1);
}
