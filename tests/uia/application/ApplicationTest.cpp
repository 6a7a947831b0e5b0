/*
 * Runs the application's main loop against test doubles. An application counts stop requests and
 * quit queries and answers the query as the test tells it, a main window records posted commands
 * and destructions, and a timer target counts ticks. The tests check one-shot timers, calls posted
 * across threads, the quit handshake through the command, SDL_QUIT and signals, and that window
 * timers tick while posted calls keep the loop busy.
 */
#include "uia/application/Application.h"
#include "uia/loop/EventTypes.h"
#include "uia/window/IMainWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace Lumo::UIA;

namespace {

// An application whose answer to the quit query the test chooses.
class TestApp : public Application {
public:
    bool handleEvent(std::uint32_t type, void* data) override {
        // Only counted: falling through leaves the stop request to the base handler.
        if (type == Events::kStopRequest)
            ++stopRequests;
        if (type == Events::kQuitQuery) {
            // The query's data is one byte that the handler sets to 1 to allow the quit; returning
            // true keeps the base from answering.
            ++queries;
            *static_cast<std::uint8_t*>(data) = allowQuit ? 1 : 0;
            return true;
        }
        return Application::handleEvent(type, data);
    }
    void sendQuitCommand() {
        std::uint32_t command = Events::kQuitCommand;
        sendEvent(Events::kCommand, &command);
    }
    bool allowQuit = true;
    int queries = 0;
    int stopRequests = 0;
};

struct FakeWindow : IMainWindow {
    void postCommand(std::uint32_t id) override { posted.push_back(id); }
    void destroyNativeWindow() override { ++destroyed; }
    void raise() override {}
    std::vector<std::uint32_t> posted;
    int destroyed = 0;
};

// Counts window ticks and runs an action on each.
struct TickTarget : EventTarget {
    bool handleEvent(std::uint32_t type, void* data) override {
        if (type != Events::kTick)
            return false;
        ++ticks;
        if (onTick)
            onTick(static_cast<EventTimerManager::tTick*>(data)->timer);
        return true;
    }
    int ticks = 0;
    std::function<void(EventTimer*)> onTick;
};

} // namespace

TEST(ApplicationTest, OneShotTimerRunsOnceAndStoppingItAfterwardsIsHarmless) {
    TestApp app;
    int fired = 0, stoppedFired = 0;
    std::uint64_t id = 0, stopped = 0, last = 0;
    app.startTimer(stopped, 1000, [&] { ++stoppedFired; });
    // Stopped before it could fire; its id is not reused for the next timer.
    app.stopTimer(stopped);
    app.startTimer(id, 1000, [&] { ++fired; });
    // The longer timer quits after the one-shot has had its turn.
    app.startTimer(last, 30000, [&] { app.quit(); });
    EXPECT_NE(id, stopped);
    app.run();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(stoppedFired, 0);
    // Stopping a timer that has already fired, even twice, must do nothing.
    app.stopTimer(id);
    app.stopTimer(id);
}

TEST(ApplicationTest, CallsPostedFromAWorkerRunInOrderOnTheMainThread) {
    TestApp app;
    const auto mainThread = std::this_thread::get_id();
    std::vector<int> order;
    bool allOnMain = true;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            app.postToMainThread([&, i] {
                order.push_back(i);
                allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
            });
        // A posted call may post again; the new call runs on a later turn.
        app.postToMainThread([&] { app.postToMainThread([&] { app.quit(); }); });
    });
    app.run();
    worker.join();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_TRUE(allOnMain);
}

TEST(ApplicationTest, EmptyPostedCallRaisesAndLosesNoOtherCall) {
    TestApp app;
    std::vector<int> ran;
    app.postToMainThread([&] { ran.push_back(1); });
    app.postToMainThread({});
    app.postToMainThread([&] { ran.push_back(2); });
    app.postToMainThread([&] { app.quit(); });
    // The empty call throws out of run after call 1; the rest stay queued, and the next run
    // carries on with them.
    EXPECT_THROW(app.run(), std::bad_function_call);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    app.run();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(ApplicationTest, RefusedQuitQueryKeepsTheLoopRunning) {
    TestApp app;
    FakeWindow window;
    app.setMainWindow(&window);
    app.allowQuit = false;
    bool ranAfterRefusal = false;
    app.postToMainThread([&] {
        // Refused: the query is asked, but quitRequested stays false and the loop keeps running.
        app.sendQuitCommand();
        EXPECT_FALSE(app.quitRequested());
        app.postToMainThread([&] {
            ranAfterRefusal = true;
            app.allowQuit = true;
            app.sendQuitCommand();
        });
    });
    app.run();
    EXPECT_TRUE(ranAfterRefusal);
    EXPECT_EQ(app.queries, 2);
    // The allowed quit destroyed the native window once and cleared the main window.
    EXPECT_EQ(window.destroyed, 1);
    EXPECT_EQ(app.mainWindow(), nullptr);
    EXPECT_TRUE(app.quitRequested());
    // Other commands and events are not the application's.
    std::uint32_t other = 30001;
    // An unknown command id; the application leaves it unhandled.
    EXPECT_FALSE(app.sendEvent(Events::kCommand, &other));
    EXPECT_FALSE(app.sendEvent(Events::kOpenDocument, nullptr));
}

TEST(ApplicationTest, QuitSendsTheQuitCommandToTheMainWindow) {
    TestApp app;
    FakeWindow window;
    app.setMainWindow(&window);
    app.quit();
    EXPECT_TRUE(app.quitRequested());
    EXPECT_EQ(window.posted, (std::vector<std::uint32_t>{Events::kQuitCommand}));
    // The fake window never delivers the posted command; run still has to return, with 0.
    EXPECT_EQ(app.run(), 0);
}

TEST(ApplicationTest, WindowTickRunsFromTheLoopEvenWhenPostedCallsFlood) {
    TestApp app;
    TickTarget window;
    EventTimerManager& timers = app.eventTimerManager();
    EventTimer* timer = timers.addTimer(&window, 0, -10);
    EXPECT_EQ(timer->interval, 40);

    // A call that keeps posting itself leaves the loop never idle.
    int floods = 0;
    // Posts itself again until quit is requested, so a posted call is always waiting.
    std::function<void()> flood = [&] {
        ++floods;
        if (!app.quitRequested())
            app.postToMainThread(flood);
    };
    app.postToMainThread(flood);
    window.onTick = [&](EventTimer* own) {
        if (window.ticks == 3) {
            // Removing the timer from inside its own tick must not break the loop; afterwards no
            // timers remain.
            timers.removeTimer(own); // from inside its own tick
            app.quit();
        }
    };
    app.run();
    EXPECT_EQ(window.ticks, 3);
    // More floods than ticks shows that the ticks came between posted calls.
    EXPECT_GT(floods, 3);
    EXPECT_FALSE(timers.hasTimers());
}

TEST(ApplicationTest, SystemQuitRequestIsAskedLikeTheQuitCommand) {
    TestApp app;
    app.allowQuit = false;
    auto pushQuit = [] {
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    };
    // Pushed before the loop starts; the query refuses it.
    pushQuit();
    app.postToMainThread([&] {
        // Runs after the refused request was handled.
        app.allowQuit = true;
        pushQuit();
    });
    app.run();
    EXPECT_EQ(app.queries, 2);
    EXPECT_TRUE(app.quitRequested());
}

// Signals sent while the loop waits reach it: SIGTERM and SIGHUP as the
// stop request, which an application that does not answer it gets as the
// quit command; SIGINT as the quit command itself.
TEST(ApplicationTest, SignalsReachTheLoopAsStopRequestOrQuitCommand) {
    const struct {
        int signal;
        int stopRequests;
    } cases[] = {{SIGTERM, 1}, {SIGHUP, 1}, {SIGINT, 0}};
    for (const auto& c : cases) {
        TestApp app;
        std::thread sender;
        // Sent from a thread started inside the loop, so the signal arrives while the loop is
        // running or waiting.
        app.postToMainThread([&] { sender = std::thread([&] { kill(getpid(), c.signal); }); });
        std::uint64_t limit = 0;
        bool timedOut = false;
        // Guard: a signal that never reached the loop would otherwise leave run blocked.
        app.startTimer(limit, 30000000, [&] {
            timedOut = true;
            app.quit();
        });
        app.run();
        sender.join();
        EXPECT_FALSE(timedOut) << strsignal(c.signal);
        EXPECT_EQ(app.stopRequests, c.stopRequests) << strsignal(c.signal);
        EXPECT_EQ(app.queries, 1) << strsignal(c.signal) << ": asked like the quit command";
    }
}
