/*
 * Checks the file-descriptor watcher. start runs a handler on a separate thread each time the
 * descriptor is readable or closed, until the handler returns false or stop is called. The watcher
 * also offers blocking waits, waitReadable and waits on its stop token, that stop cuts short. A
 * pipe drives readiness, and condition variables or promises carry results back to the test
 * thread, bounded by kPrompt.
 */
#include "gp/FdWatcher.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace Lumo::GP;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// A pipe whose read end the watcher watches.
struct Pipe {
    // O_CLOEXEC keeps the pipe from leaking into any process that is executed.
    Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    void send(char c) { ASSERT_EQ(::write(fds[1], &c, 1), 1); }
    // Closing the write end makes the read end report a hang-up. Setting the descriptor to -1
    // stops the destructor from closing it a second time.
    void closeWriter() {
        ::close(fds[1]);
        fds[1] = -1;
    }
    int reader() const { return fds[0]; }
    int fds[2] = {-1, -1};
};

// Longer than any stop may take; far shorter than the waits it interrupts.
constexpr auto kPrompt = 2s;

} // namespace

TEST(FdWatcherTest, HandlerRunsOnItsOwnThreadForEachReadinessUntilItDeclines) {
    Pipe pipe;
    FdWatcher watcher;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<FdWatcher::eReady, char>> seen;
    std::atomic<bool> onOtherThread{true};
    const auto caller = std::this_thread::get_id();
    // The handler reads one byte per readiness. It keeps watching while the pipe is readable and
    // returns false on the hang-up, which ends the watching by itself.
    ASSERT_TRUE(watcher.start(pipe.reader(), [&](FdWatcher::eReady ready) {
        // The flag is cleared by the first call that runs on the caller's thread and stays cleared
        // after that.
        onOtherThread = onOtherThread && std::this_thread::get_id() != caller;
        char c = 0;
        if (::read(pipe.reader(), &c, 1) != 1)
            c = 0;
        std::lock_guard guard(lock);
        seen.emplace_back(ready, c);
        changed.notify_all();
        return ready == FdWatcher::eReady::eReadable;
    }));
    // A watcher that is already running refuses a second start.
    EXPECT_FALSE(watcher.start(pipe.reader(), [](FdWatcher::eReady) { return true; }));
    const auto waitForCount = [&](std::size_t count) {
        std::unique_lock guard(lock);
        // The wait returns false if the handler has not reached count calls within kPrompt, so a
        // missing readiness fails the test rather than hanging it.
        return changed.wait_for(guard, kPrompt, [&] { return seen.size() >= count; });
    };

    pipe.send('a');
    ASSERT_TRUE(waitForCount(1));
    pipe.send('b');
    ASSERT_TRUE(waitForCount(2));
    // A read on a closed pipe returns 0, so the handler records the character 0 for eClosed.
    pipe.closeWriter(); // a hang-up; the handler ends the watching
    ASSERT_TRUE(waitForCount(3));
    watcher.stop();

    const std::vector<std::pair<FdWatcher::eReady, char>> expected{
        {FdWatcher::eReady::eReadable, 'a'},
        {FdWatcher::eReady::eReadable, 'b'},
        {FdWatcher::eReady::eClosed, 0}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(onOtherThread);
    EXPECT_FALSE(watcher.isRunning());
}

TEST(FdWatcherTest, StopEndsAnIdleWatcherAndIsHarmlessTwiceAndBeforeStart) {
    Pipe pipe;
    FdWatcher watcher;
    // Calling stop before any start must do nothing.
    watcher.stop();
    ASSERT_TRUE(watcher.start(pipe.reader(), [](FdWatcher::eReady) { return true; }));
    EXPECT_TRUE(watcher.isRunning());
    const auto before = Clock::now();
    watcher.stop();
    // The handler is never called here, so stop must wake a thread that is idle in its wait, not
    // wait for readiness.
    EXPECT_LT(Clock::now() - before, kPrompt);
    EXPECT_FALSE(watcher.isRunning());
    watcher.stop();

    // A stopped watcher starts afresh, with no stop left over.
    std::promise<bool> stopSeen;
    ASSERT_TRUE(watcher.start(pipe.reader(), [&](FdWatcher::eReady) {
        // The new run must not see the stop request from the previous run. The handler returns
        // false so the promise is set only once.
        stopSeen.set_value(watcher.stopRequested());
        return false;
    }));
    pipe.send('x');
    auto result = stopSeen.get_future();
    ASSERT_EQ(result.wait_for(kPrompt), std::future_status::ready);
    EXPECT_FALSE(result.get());
}

// The handler's blocking waits end when the watcher stops, whether the stop
// comes from stop() or from the destructor, which has joined the thread by
// the time it returns.
TEST(FdWatcherTest, StopEndsTheHandlersWaitsPromptly) {
    enum eWait { eReadable, eCondition };
    // Runs every pairing of the two wait kinds with the two ways of stopping, for four runs in
    // all.
    for (const eWait wait : {eReadable, eCondition}) {
        for (const bool byDestructor : {false, true}) {
            SCOPED_TRACE(testing::Message() << "wait " << wait << ", destructor " << byDestructor);
            Pipe pipe, silent;
            std::promise<void> waiting;
            std::atomic<bool> waitEnded{false}, waitSucceeded{false};
            std::mutex lock;
            std::condition_variable_any never;
            auto watcher = std::make_unique<FdWatcher>();
            // The raw pointer stays usable inside the handler even after the unique_ptr is reset,
            // because the destructor joins the handler thread before the object goes away.
            FdWatcher* const w = watcher.get();
            ASSERT_TRUE(w->start(pipe.reader(), [&](FdWatcher::eReady) {
                char c;
                (void)!::read(pipe.reader(), &c, 1);
                // Signals only that the handler is about to wait. If the stop comes first, the
                // wait should see a stop already requested and return at once.
                waiting.set_value();
                bool succeeded = false;
                if (wait == eReadable) {
                    // Nothing is ever written to silent, so only the stop can end this wait before
                    // 60 seconds.
                    succeeded = w->waitReadable(silent.reader(), 60s);
                } else {
                    std::unique_lock guard(lock);
                    // The predicate is never true, so this wait ends only through the stop token
                    // or the timeout, and it returns false either way.
                    succeeded = never.wait_for(guard, w->stopToken(), 60s, [] { return false; });
                }
                waitSucceeded = succeeded;
                waitEnded = true;
                return true;
            }));
            pipe.send('x');
            waiting.get_future().wait();

            const auto before = Clock::now();
            if (byDestructor)
                watcher.reset();
            else
                w->stop();
            EXPECT_LT(Clock::now() - before, kPrompt);
            EXPECT_TRUE(waitEnded);
            EXPECT_FALSE(waitSucceeded);
        }
    }
}
