#include "uia/application/SingleInstanceGuard.h"
#include "uia/application/AppModule.h"
#include "uia/application/Application.h"
#include "uia/loop/EventTypes.h"
#include "uia/loop/InteractionMode.h"
#include "uia/window/IMainWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace Lumo::UIA;
namespace fs = std::filesystem;

namespace {

class RecordingApp : public Application {
public:
    bool handleEvent(std::uint32_t type, void* data) override {
        if (type == Events::kOpenDocument || type == Events::kOpenUrl) {
            events.push_back(std::to_string(type) + " " + *static_cast<std::string*>(data));
            return true;
        }
        return Application::handleEvent(type, data);
    }
    std::vector<std::string> events;
};

struct RaisedWindow : IMainWindow {
    void postCommand(std::uint32_t) override {}
    void destroyNativeWindow() override {}
    void raise() override { ++raised; }
    int raised = 0;
};

class Module : public AppModule {
public:
    bool createApplication() override { return attachApplication(new RecordingApp); }
    void destroyApplication(bool) override { releaseApplication(); }
};

Module g_module;

// Starts the later instance in dir with the arguments, waits for it on a
// worker thread and then ends the first instance's loop; returns its exit
// status.
int runLaterInstance(RecordingApp& app, const std::vector<std::string>& arguments,
                     const fs::path& dir) {
    int status = -1;
    std::thread waiter([&] {
        std::vector<char*> argv{const_cast<char*>(LUMO_GUARD_PEER)};
        for (const auto& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        pid_t pid = 0;
        if (posix_spawn(&pid, LUMO_GUARD_PEER, &actions, nullptr, argv.data(), environ) == 0)
            waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        app.postToMainThread([&app] { app.quit(); });
    });
    app.run();
    waiter.join();
    return status;
}

} // namespace

// One application per later instance: an application's loop ends for good
// once it quits.
struct Delivery {
    int status = -1;
    std::vector<std::string> events;
    int raised = 0;
};

Delivery startLaterInstance(const char* mode, const std::vector<std::string>& arguments,
                            const fs::path& dir) {
    EXPECT_TRUE(g_module.createApplication());
    auto& app = dynamic_cast<RecordingApp&>(*g_module.application());
    RaisedWindow window;
    app.setMainWindow(&window);
    setenv("LUMO_GUARD_MODE", mode, 1);
    Delivery d;
    d.status = runLaterInstance(app, arguments, dir);
    d.events = app.events;
    d.raised = window.raised;
    app.setMainWindow(nullptr);
    g_module.destroyApplication(true);
    return d;
}

TEST(SingleInstanceGuardTest, LaterInstanceHandsOverItsArgumentAndExits) {
    const std::string key = "guard-test-" + std::to_string(getpid());
    setenv("LUMO_GUARD_KEY", key.c_str(), 1);
    ASSERT_TRUE(g_module.createApplication());
    ASSERT_FALSE(isOtherInstanceRunning(key, 0));           // the first instance
    EXPECT_FALSE(isOtherInstanceRunning("another key", 0)); // the first key stays
    g_module.destroyApplication(true);

    const fs::path dir = fs::temp_directory_path() / ("guard-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "firmware.bin") << "x";
    const std::string absolute = (dir / "firmware.bin").string();

    const struct {
        const char* mode;
        std::vector<std::string> arguments;
        int exitCode;
        std::vector<std::string> events;
        int raised;
    } cases[] = {
        {"0", {"firmware.bin"}, 0, {"10003 " + absolute}, 1},
        {"0", {}, 0, {}, 1},
        {"0", {"https://example.com/a?b#c"}, 0, {"10006 https://example.com/a?b#c"}, 1},
        {"0", {"\xff\xfe"}, 0, {}, 1}, // not UTF-8: nothing handed over
        {"1", {}, 3, {}, 0},           // may run, nothing handed over
        {"1", {absolute}, 0, {"10003 " + absolute}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode + " with " + std::to_string(c.arguments.size()) +
                     " argument(s)");
        Delivery d = startLaterInstance(c.mode, c.arguments, dir);
        ASSERT_TRUE(WIFEXITED(d.status));
        EXPECT_EQ(WEXITSTATUS(d.status), c.exitCode);
        EXPECT_EQ(d.events, c.events);
        EXPECT_EQ(d.raised, c.raised);
    }

    // Hand-overs are ignored while the interaction mode says so.
    InteractionMode::set(2);
    Delivery ignored = startLaterInstance("0", {"firmware.bin"}, dir);
    EXPECT_EQ(WEXITSTATUS(ignored.status), 0);
    EXPECT_TRUE(ignored.events.empty());
    InteractionMode::set(0);

    SingleInstanceGuard::close();
    fs::remove_all(dir);
}

TEST(SingleInstanceGuardTest, WhatALaterInstanceHandsOver) {
    auto file = SingleInstanceGuard::handOverFor(LUMO_TEST_SOURCE_DIR);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->code, 10003u);

    auto url = SingleInstanceGuard::handOverFor("mailto:someone@example.com");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->code, 10006u);

    EXPECT_FALSE(SingleInstanceGuard::handOverFor(""));
    EXPECT_FALSE(SingleInstanceGuard::handOverFor("bad \xc3("));
    EXPECT_FALSE(SingleInstanceGuard::handOverFor(std::string(40000, 'a')));
}

TEST(SingleInstanceGuardTest, SocketNamesCarryKeyAndUserAndFitTheAddress) {
    EXPECT_EQ(SingleInstanceGuard::socketName("ZR7K", 1000), "lumo-instance.1000.ZR7K");
    EXPECT_NE(SingleInstanceGuard::socketName("ZR7K", 1000),
              SingleInstanceGuard::socketName("ZR7K", 1001));
    std::string a = SingleInstanceGuard::socketName(std::string(300, 'k') + "a", 1000);
    std::string b = SingleInstanceGuard::socketName(std::string(300, 'k') + "b", 1000);
    EXPECT_LE(a.size(), 107u);
    EXPECT_NE(a, b);
}

TEST(SingleInstanceGuardTest, WithoutAnApplicationThereIsNoGuard) {
    EXPECT_FALSE(isOtherInstanceRunning("no-application", 0));
}
