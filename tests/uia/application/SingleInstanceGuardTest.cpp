#include "uia/application/SingleInstanceGuard.h"
#include "uia/application/AppModule.h"
#include "uia/application/Application.h"
#include "uia/loop/EventTypes.h"
#include "uia/loop/InteractionMode.h"
#include "uia/window/IMainWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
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

// Runs later on a worker thread while the first instance's loop turns, then
// ends the loop; what later returned.
int whileServing(RecordingApp& app, const std::function<int()>& later) {
    int result = -1;
    std::thread waiter([&] {
        result = later();
        app.postToMainThread([&app] { app.quit(); });
    });
    app.run();
    waiter.join();
    return result;
}

// Starts the later instance in dir with the arguments and waits for it;
// its exit status.
int runLaterInstance(const std::vector<std::string>& arguments, const fs::path& dir) {
    int status = -1;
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
    return status;
}

// A hand-over written straight to the socket, as any program of the user
// could; the reply, or -1 when the connection closed without one.
int rawHandOver(const std::string& path, std::uint32_t code, const std::string& text) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    int reply = -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        const std::uint32_t header[2] = {code, static_cast<std::uint32_t>(text.size())};
        send(fd, header, sizeof header, MSG_NOSIGNAL);
        send(fd, text.data(), text.size(), MSG_NOSIGNAL); // may be cut off by the reader
        std::uint32_t answer = 0;
        if (recv(fd, &answer, sizeof answer, MSG_WAITALL) == sizeof answer)
            reply = static_cast<int>(answer);
    }
    close(fd);
    return reply;
}

// A new private directory (mode 0700), so the guard takes it as the
// runtime directory.
std::string makePrivateDirectory() {
    std::string pattern = (fs::temp_directory_path() / "guard-runtime.XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

} // namespace

// One application per later instance: an application's loop ends for good
// once it quits.
struct Delivery {
    int result = -1;
    std::vector<std::string> events;
    int raised = 0;
};

Delivery deliverWhile(const std::function<int()>& later) {
    EXPECT_TRUE(g_module.createApplication());
    auto& app = dynamic_cast<RecordingApp&>(*g_module.application());
    RaisedWindow window;
    app.setMainWindow(&window);
    Delivery d;
    d.result = whileServing(app, later);
    d.events = app.events;
    d.raised = window.raised;
    app.setMainWindow(nullptr);
    g_module.destroyApplication(true);
    return d;
}

// named: the argument the later instance names itself, if any.
Delivery startLaterInstance(const char* mode, const std::vector<std::string>& arguments,
                            const fs::path& dir, const char* named = nullptr) {
    setenv("LUMO_GUARD_MODE", mode, 1);
    if (named)
        setenv("LUMO_GUARD_ARGUMENT", named, 1);
    else
        unsetenv("LUMO_GUARD_ARGUMENT");
    return deliverWhile([&] { return runLaterInstance(arguments, dir); });
}

TEST(SingleInstanceGuardTest, LaterInstanceHandsOverItsArgumentAndExits) {
    const std::string key = "guard-test-" + std::to_string(getpid());
    setenv("LUMO_GUARD_KEY", key.c_str(), 1);
    const std::string runtime = makePrivateDirectory();
    ASSERT_FALSE(runtime.empty());
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1); // the later instances' too
    const std::string path = SingleInstanceGuard::socketPath(runtime, key);

    // The socket of a first instance that died is replaced.
    int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    close(stale);

    ASSERT_TRUE(g_module.createApplication());
    ASSERT_FALSE(isOtherInstanceRunning(key, 0));           // the first instance
    EXPECT_FALSE(isOtherInstanceRunning("another key", 0)); // the first key stays
    g_module.destroyApplication(true);

    const fs::path dir = fs::temp_directory_path() / ("guard-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "firmware.bin") << "x";
    const std::string absolute = (dir / "firmware.bin").string();

    // named: the argument the later instance names in place of its first.
    const struct {
        const char* mode;
        std::vector<std::string> arguments;
        const char* named;
        int exitCode;
        std::vector<std::string> events;
        int raised;
    } cases[] = {
        {"0", {"firmware.bin"}, nullptr, 0, {"10003 " + absolute}, 1},
        {"0", {}, nullptr, 0, {}, 1},
        {"0", {"https://example.com/a?b#c"}, nullptr, 0, {"10006 https://example.com/a?b#c"}, 1},
        {"0", {"\xff\xfe"}, nullptr, 0, {}, 1}, // not UTF-8: nothing handed over
        {"1", {}, nullptr, 3, {}, 0},           // may run, nothing handed over
        {"1", {absolute}, nullptr, 0, {"10003 " + absolute}, 1},
        // The program's document behind an option, made absolute all the same.
        {"0", {"--option", "firmware.bin"}, "firmware.bin", 0, {"10003 " + absolute}, 1},
        // The program names none: its first argument (an option) is not handed over.
        {"0", {"--option"}, "", 0, {}, 1},
        {"1", {"--option"}, "", 3, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode + " with " + std::to_string(c.arguments.size()) +
                     " argument(s)" + (c.named ? std::string(", naming \"") + c.named + "\"" : ""));
        Delivery d = startLaterInstance(c.mode, c.arguments, dir, c.named);
        ASSERT_TRUE(WIFEXITED(d.result));
        EXPECT_EQ(WEXITSTATUS(d.result), c.exitCode);
        EXPECT_EQ(d.events, c.events);
        EXPECT_EQ(d.raised, c.raised);
    }

    // Hand-overs are ignored while the interaction mode says so.
    InteractionMode::set(2);
    Delivery ignored = startLaterInstance("0", {"firmware.bin"}, dir);
    EXPECT_EQ(WEXITSTATUS(ignored.result), 0);
    EXPECT_TRUE(ignored.events.empty());
    InteractionMode::set(0);

    // Texts up to the length of a path are taken; the connection of a
    // longer one is closed unread, and the instance serves on.
    const std::string url = "https://example.org/";
    const struct {
        std::size_t length;
        int reply;
    } lengths[] = {{4096, 1}, {4097, -1}, {64 * 1024, -1}, {4096, 1}};
    for (const auto& l : lengths) {
        SCOPED_TRACE(l.length);
        const std::string text = url + std::string(l.length - url.size(), 'a');
        Delivery d = deliverWhile([&] { return rawHandOver(path, 10006, text); });
        EXPECT_EQ(d.result, l.reply);
        EXPECT_EQ(d.events.size(), l.reply == 1 ? 1u : 0u);
    }

    SingleInstanceGuard::close();
    EXPECT_FALSE(fs::exists(path)) << "a first instance removes its socket when it stops";
    fs::remove_all(dir);
    fs::remove_all(runtime);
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
    EXPECT_TRUE(SingleInstanceGuard::handOverFor(std::string(4096, 'a')));
    EXPECT_FALSE(SingleInstanceGuard::handOverFor(std::string(4097, 'a')));
    EXPECT_FALSE(SingleInstanceGuard::handOverFor(std::string(64 * 1024, 'a')));
}

TEST(SingleInstanceGuardTest, TheUrlCheckAgreesWithThePatternAndTakesLongTexts) {
    const std::regex pattern(R"(^(([^:\/?#]+):)?(//([^\/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?)");
    for (const std::string text :
         {"https://example.com/a?b#c", "mailto:someone@example.com", "", "#", "?#", "a:b:c",
          "//host", "no scheme/path?q=1?2#f#g", "line\nbreak?q\r#fragment", "a#b\nc", "a#b\rc",
          "#\n", "x?y#z\r\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SingleInstanceGuard::matchesUrlPattern(text), std::regex_match(text, pattern));
    }
    // Far beyond what a recursive matcher's stack holds.
    std::string longUrl = "https://example.org/" + std::string(1 << 20, 'a') + "#end";
    EXPECT_TRUE(SingleInstanceGuard::matchesUrlPattern(longUrl));
    longUrl += '\n';
    EXPECT_FALSE(SingleInstanceGuard::matchesUrlPattern(longUrl));
}

TEST(SingleInstanceGuardTest, SocketPathsStayInTheDirectoryAndFitTheAddress) {
    const std::string dir = "/run/user/1000";
    EXPECT_EQ(SingleInstanceGuard::socketPath(dir, "vq4-updater"),
              "/run/user/1000/lumo-instance.vq4-updater");
    for (const std::string& key : {std::string("../../tmp/x"), std::string("a b"), std::string(),
                                   std::string(300, 'k') + "a", std::string(300, 'k') + "b"}) {
        SCOPED_TRACE(key);
        const std::string path = SingleInstanceGuard::socketPath(dir, key);
        EXPECT_EQ(path.rfind(dir + "/lumo-instance.#", 0), 0u) << path;
        EXPECT_EQ(path.find('/', dir.size() + 1), std::string::npos) << path;
        EXPECT_LE(path.size(), 107u);
    }
    EXPECT_NE(SingleInstanceGuard::socketPath(dir, std::string(300, 'k') + "a"),
              SingleInstanceGuard::socketPath(dir, std::string(300, 'k') + "b"));
    EXPECT_EQ(SingleInstanceGuard::socketPath("/" + std::string(100, 'd'), "key"), "");
}

TEST(SingleInstanceGuardTest, WithoutAnApplicationThereIsNoGuard) {
    EXPECT_FALSE(isOtherInstanceRunning("no-application", 0));
}
