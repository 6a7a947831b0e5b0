/*
 * Checks the singleton device-notification helper. It calls each listener's device-change method
 * and then, for interface events, its interface method, in the order the listeners were added. The
 * listener list stays consistent while listeners remove or re-add themselves during a dispatch.
 * Events raised on another thread go through the main-thread hand-off when a poster is set and are
 * dispatched at once when none is set. Start-up and shut-down of the foundation start and stop the
 * helper.
 */
#include "gp/DeviceNotificationHelper.h"
#include "gp/AppIdentity.h"
#include "gp/Init_GP.h"
#include "gp/MainThreadHandOff.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Lumo::GP;
using Event = DeviceNotificationListener::eEvent;

namespace {

const Guid kClass = *Guid::parse("{11111111-2222-3333-4444-555555555555}");

// Records every call as "<name>:<kind><event>" into a shared journal and
// runs an optional action after a chosen kind of call.
struct Recorder : DeviceNotificationListener {
    Recorder(std::string name, std::vector<std::string>& journal)
        : name(std::move(name)), journal(journal) {}
    void onDeviceChange(eEvent e) override {
        journal.push_back(name + ":change" + std::to_string(e));
        if (afterChange)
            afterChange();
    }
    void onDeviceInterfaceChange(eEvent e, const tDeviceInterface& r) override {
        journal.push_back(name + ":interface" + std::to_string(e));
        lastRecord = r;
        if (afterInterface)
            afterInterface();
    }
    std::string name;
    // Every recorder shares one journal, so the order of calls across listeners is visible; each
    // recorder must not outlive that journal.
    std::vector<std::string>& journal;
    // Each action runs after the journal entry is written, so it can change the helper's listener
    // list in the middle of a dispatch.
    std::function<void()> afterChange, afterInterface;
    tDeviceInterface lastRecord;
};

class DeviceNotificationHelperTest : public ::testing::Test {
protected:
    // The helper is a process-wide instance, so each test starts it and TearDown stops it.
    // Stopping also empties the listener list, which keeps listeners that live on one test's stack
    // out of the next test.
    void SetUp() override { ASSERT_TRUE(helper.start()); }
    void TearDown() override {
        helper.stop();
        // Clearing the poster brings back immediate dispatch for later tests.
        MainThreadHandOff::setPoster({});
    }
    DeviceNotificationHelper& helper = DeviceNotificationHelper::instance();
    std::vector<std::string> journal;
};

} // namespace

TEST_F(DeviceNotificationHelperTest, ListenerRemovingItselfDoesNotMakeTheNextOneBeSkipped) {
    Recorder a("a", journal), b("b", journal), c("c", journal);
    a.afterChange = [&] { helper.removeListener(&a); };
    b.afterInterface = [&] { helper.removeListener(&b); };
    for (auto* l : {&a, &b, &c})
        helper.addListener(l);

    // An interface event gives each listener a change call and then an interface call (arrival is
    // 0 in the journal). Because a removes itself after its change call, it gets no interface
    // call. b is removed only after both of its calls, and c is still reached.
    helper.dispatchDeviceInterface(DeviceNotificationListener::kArrival,
                                   DeviceNotificationListener::tDeviceInterface::make(kClass, "x"));
    EXPECT_EQ(journal, (std::vector<std::string>{"a:change0", "b:change0", "b:interface0",
                                                 "c:change0", "c:interface0"}));
    // Only c is left, so the removal event (1) reaches c alone.
    EXPECT_EQ(helper.listenerCount(), 1u);

    journal.clear();
    helper.dispatchDeviceChange(DeviceNotificationListener::kRemoval);
    EXPECT_EQ(journal, (std::vector<std::string>{"c:change1"}));
}

TEST_F(DeviceNotificationHelperTest, ListenerMovingItselfToTheEndIsCalledOncePerEvent) {
    Recorder a("a", journal), b("b", journal);
    // When a removes and re-adds itself, it moves behind b; the dispatch must not reach it a
    // second time.
    a.afterChange = [&] {
        helper.removeListener(&a);
        helper.addListener(&a);
    };
    helper.addListener(&a);
    helper.addListener(&b);
    helper.dispatchDeviceChange(DeviceNotificationListener::kArrival);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:change0", "b:change0"}));
}

TEST_F(DeviceNotificationHelperTest, DriverEventsTravelThroughTheHandOffAsInterfaceRecords) {
    std::mutex mutex;
    std::deque<MainThreadHandOff::Work> queue;
    // The poster only queues the work, so nothing is dispatched until this thread runs the queue.
    MainThreadHandOff::setPoster([&](MainThreadHandOff::Work w) {
        std::lock_guard lock(mutex);
        queue.push_back(std::move(w));
    });
    Recorder a("a", journal);
    helper.addListener(&a);

    const std::string path =
        "usb#vid_1234&pid_5678&rev_0100#1-2#{11111111-2222-3333-4444-555555555555}";
    std::thread driver([&] {
        // Each raise becomes one piece of queued work, which produces a change call and then an
        // interface call.
        DeviceNotificationHelper::raiseDeviceInterfaceChange(DeviceNotificationListener::kArrival,
                                                             kClass, path);
        DeviceNotificationHelper::raiseDeviceInterfaceChange(DeviceNotificationListener::kRemoval,
                                                             kClass, path);
    });
    driver.join();
    // The journal is read without the mutex only because join has already finished the driver
    // thread.
    EXPECT_TRUE(journal.empty()); // nothing runs on the driver's thread

    for (auto& work : queue)
        work();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a:change0", "a:interface0", "a:change1", "a:interface1"}));
    EXPECT_EQ(a.lastRecord.deviceType, 5u);
    // The size is 28 plus two bytes for each path character and its terminator. This path has 73
    // characters, so the size is 28 + 2 × 74 = 176.
    EXPECT_EQ(a.lastRecord.size, 28u + 2u * (path.size() + 1));
    EXPECT_EQ(a.lastRecord.classGuid, kClass);
    EXPECT_EQ(a.lastRecord.devicePath, path);
}

TEST_F(DeviceNotificationHelperTest, WithoutHandOffEventsAreDispatchedAtOnce) {
    Recorder a("a", journal);
    helper.addListener(&a);
    // TearDown left the poster empty, so the event reaches the listener before raiseDeviceChange
    // returns, on this thread.
    DeviceNotificationHelper::raiseDeviceChange(DeviceNotificationListener::kRemoval);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:change1"}));
}

TEST_F(DeviceNotificationHelperTest, StoppedHelperIgnoresListenersAndEvents) {
    Recorder a("a", journal);
    helper.addListener(&a);
    // Stopping drops registered listeners. While the helper is stopped, adds, raised events and
    // direct dispatches are all ignored.
    helper.stop();
    EXPECT_EQ(helper.listenerCount(), 0u);
    helper.addListener(&a);
    DeviceNotificationHelper::raiseDeviceChange(DeviceNotificationListener::kArrival);
    helper.dispatchDeviceChange(DeviceNotificationListener::kArrival);
    EXPECT_TRUE(journal.empty());

    ASSERT_TRUE(helper.start());
    // A second start on a running helper still succeeds, and the listener list stays empty.
    EXPECT_TRUE(helper.start()); // already started
    EXPECT_EQ(helper.listenerCount(), 0u);
}

TEST(DeviceNotificationStartUpTest, FoundationStartsTheHelperAndStopsItAgain) {
    DeviceNotificationHelper& helper = DeviceNotificationHelper::instance();
    ASSERT_TRUE(Init_GP(makeFourCC("ZR7K"), "VELTRO Q4 UPDATER"));
    EXPECT_TRUE(helper.isStarted());
    // After Init_GP the helper counts itself as its one listener; Exit_GP stops it and removes
    // that registration.
    EXPECT_EQ(helper.listenerCount(), 1u); // the helper itself
    Exit_GP();
    EXPECT_FALSE(helper.isStarted());
    EXPECT_EQ(helper.listenerCount(), 0u);
    // Init_GP set the name and code, so the identity is reset to avoid affecting later tests.
    AppIdentity::reset();
}
