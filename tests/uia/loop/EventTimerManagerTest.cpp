/*
 * Checks EventTimerManager, which drives timers from one periodic operating-system tick. A fake
 * bridge logs start and stop calls, so the tests see when the OS timer runs. A fake clock in
 * 100-ns units lets catch-up be tested without waiting. On each tick the manager sends a kTick
 * event, carrying a tTick payload, to the target of each due timer in priority order. The tests
 * cover interval rounding, ordering, removing timers during dispatch, skipping late ticks,
 * catch-up and period changes.
 */
#include "uia/loop/EventTimerManager.h"
#include "uia/loop/EventTarget.h"
#include "uia/loop/EventTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Lumo::UIA;

namespace {

// Stands in for the OS timer and records each call, so the tests can assert exactly when the
// manager starts and stops it.
struct FakeBridge : AbstractEventTimerManagerOsBridge {
    explicit FakeBridge(std::vector<std::string>& log) : log(log) {}
    void start(int period) override { log.push_back("start " + std::to_string(period)); }
    void stop() override { log.push_back("stop"); }
    // Refers to the fixture's log, which must outlive the bridge the manager owns.
    std::vector<std::string>& log;
};

// A target that writes "<name>" into the journal on every tick it gets and
// then runs an optional action.
struct Target : EventTarget {
    Target(std::string name, std::vector<std::string>& journal) : name(name), journal(journal) {}
    // Events other than ticks are refused with false.
    bool handleEvent(std::uint32_t type, void* data) override {
        if (type != Events::kTick)
            return false;
        auto* tick = static_cast<EventTimerManager::tTick*>(data);
        journal.push_back(name);
        lastInterval = tick->interval;
        lastPeriod = tick->period;
        // The action runs after the journal entry, so a removal it makes cannot hide the current
        // call.
        if (onTick)
            onTick(tick->timer);
        return true;
    }
    std::string name;
    std::vector<std::string>& journal;
    std::function<void(EventTimer*)> onTick;
    // Copies of the last payload, kept for the interval and period checks.
    int lastInterval = 0, lastPeriod = 0;
};

class EventTimerManagerTest : public ::testing::Test {
protected:
    // Declared before the manager, so they exist when its bridge and clock capture them, and they
    // outlive it on destruction.
    std::vector<std::string> bridgeLog, journal;
    std::uint64_t now = 1'000'000'000; // 100-ns units
    // The clock lambda reads now on every call, so advanceMs moves the manager's notion of time.
    EventTimerManager manager{std::make_unique<FakeBridge>(bridgeLog), [this] { return now; }};

    // One millisecond is 10,000 units of 100 ns.
    void advanceMs(std::uint64_t ms) { now += ms * 10000; }
};

} // namespace

TEST(EventTimerIntervalTest, IntervalsRoundToMultiplesOfThePeriod) {
    const struct {
        int interval, expected;
    } cases[] = {{0, 40}, {40, 40}, {60, 40}, {61, 80}, {100, 80}, {110, 120}, {120, 120}};
    for (const auto& c : cases)
        EXPECT_EQ(EventTimerManager::roundInterval(c.interval, 40), c.expected) << c.interval;
}

TEST_F(EventTimerManagerTest, TimersRunByPriorityAndTheirOwnInterval) {
    Target low("low", journal), high("high", journal), mid1("mid1", journal), mid2("mid2", journal),
        slow("slow", journal);
    // Higher priority runs first. An interval of 0 rounds up to one period, so these timers fire
    // on every tick.
    manager.addTimer(&low, 0, -10);
    manager.addTimer(&mid1, 0, 0);
    manager.addTimer(&high, 0, 5);
    manager.addTimer(&mid2, 40, 0);    // equal priority goes behind
    manager.addTimer(&slow, 110, -20); // every third tick
    // Five timers were added but the bridge started only once, with the default period of 40.
    EXPECT_EQ(bridgeLog, (std::vector<std::string>{"start 40"}));

    manager.tick();
    manager.tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"high", "mid1", "mid2", "low", "high", "mid1",
                                                 "mid2", "low"}));
    journal.clear();
    manager.tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"high", "mid1", "mid2", "low", "slow"}));
    // The payload reports the rounded interval, not the 110 that was requested.
    EXPECT_EQ(slow.lastInterval, 120);
    EXPECT_EQ(slow.lastPeriod, 40);
}

TEST_F(EventTimerManagerTest, TargetsMayRemoveTimersDuringTheirTick) {
    Target a("a", journal), b("b", journal), c("c", journal);
    EventTimer* timerA = manager.addTimer(&a, 0, 3);
    EventTimer* timerB = manager.addTimer(&b, 0, 2);
    manager.addTimer(&c, 0, 1);
    // a removes itself and the timer of b, which comes next in the walk.
    a.onTick = [&](EventTimer* own) {
        EXPECT_EQ(own, timerA);
        manager.removeTimer(own);
        manager.removeTimer(timerB);
    };
    manager.tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "c"}));
    journal.clear();
    manager.tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"c"}));

    c.onTick = [&](EventTimer* own) { manager.removeTimer(own); };
    manager.tick();
    EXPECT_FALSE(manager.hasTimers());
    // Removing the last timer stops the bridge exactly once.
    EXPECT_EQ(bridgeLog, (std::vector<std::string>{"start 40", "stop"}));
}

TEST_F(EventTimerManagerTest, LateTickIsSkippedAndTheRhythmResumes) {
    Target a("a", journal);
    EventTimer* timer = manager.addTimer(&a, 80, 0);
    // The timer missed its due tick: it is late by a full period, so this
    // tick is skipped and the next one is due a period later.
    timer->remaining = 0;
    manager.tick();
    EXPECT_TRUE(journal.empty());
    // The skipped tick reloads one period rather than the full 80, so the timer fires on the next
    // tick and then reloads its interval.
    EXPECT_EQ(timer->remaining, 40);
    manager.tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"a"}));
    EXPECT_EQ(timer->remaining, 80);

    // With an interval of one period, the skipped tick restarts the interval.
    Target b("b", journal);
    // An interval of 0 rounds to 40, and priority −1 orders b after a.
    EventTimer* every = manager.addTimer(&b, 0, -1);
    every->remaining = 0;
    journal.clear();
    manager.tick(); // a: 40; b skipped
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(every->remaining, 40);
    manager.tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));

    // Late by less than half a period: it still fires.
    journal.clear();
    // 20 is half of a 40-ms period, so the timer is late by less than a period's half and still
    // fires.
    timer->remaining = 20;
    manager.tick();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(timer->remaining, 80);
}

TEST_F(EventTimerManagerTest, CatchUpTicksOnlyWhenMoreThanTwoPeriodsAreMissing) {
    Target a("a", journal);
    manager.addTimer(&a, 0, 0);
    manager.tick();
    // lastTick records the clock reading taken at the tick.
    EXPECT_EQ(manager.lastTick(), now);
    journal.clear();

    // Exactly two periods have passed, which is not more than two, so no catch-up tick runs.
    advanceMs(80);
    manager.catchUp();
    EXPECT_TRUE(journal.empty());
    // 81 ms exceeds two periods, so catch-up delivers one tick.
    advanceMs(1);
    manager.catchUp();
    EXPECT_EQ(journal, (std::vector<std::string>{"a"}));
    manager.catchUp(); // the catch-up counted as a tick
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(EventTimerManagerTest, PeriodChangesOnlyWithoutTimers) {
    // A period of 0 falls back to 40.
    manager.setPeriod(0);
    EXPECT_EQ(manager.period(), 40);
    manager.setPeriod(20);
    EXPECT_EQ(manager.period(), 20);
    Target a("a", journal);
    // 31 ms at a period of 20 rounds to two periods, which is 40.
    EventTimer* timer = manager.addTimer(&a, 31, 0);
    EXPECT_EQ(timer->interval, 40);
    // The change is ignored while a timer exists, and the period stays at 20.
    manager.setPeriod(50);
    EXPECT_EQ(manager.period(), 20);
    EXPECT_EQ(EventTimerManager::current(), &manager);
}
