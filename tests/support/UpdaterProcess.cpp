/*
 * Runs the updater program as a child process for end-to-end tests and observes it from outside.
 * The constructor makes a private temporary folder and a filtered environment, then spawns the
 * program with its stderr sent to a file in that folder. The program reports its widgets as
 * key=value lines in a state file, which state() re-reads on every call. waitFor and its helpers
 * poll that file, window() finds the mapped X window through xdotool, and click, moveTo and key
 * drive it. running() reaps the child without blocking and caches its exit code, which waitForExit
 * and the destructor rely on.
 */
#include "support/UpdaterProcess.h"

#include "gp/FileStream.h"
#include "support/Xdotool.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace UpdaterTesting {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Every wait in this file gives up after a minute and polls every 20 ms, so at most about 3000
// polls.
constexpr auto kPatience = 60s;
constexpr auto kPoll = 20ms;

std::string makeFolder() {
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a mutable string
    // whose data() is passed.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vq4-updater-test.XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return std::filesystem::temp_directory_path().string();
    return pattern;
}

// Numbers instance keys within this test process, so two processes started without a key never
// share one.
int instanceCounter = 0;

} // namespace

UpdaterProcess::UpdaterProcess(std::vector<std::string> arguments, double timeScale,
                               std::optional<std::string> instanceKey, const tPlace& place)
    : m_folder(makeFolder()), m_statePath(m_folder + "/state"), m_stderr(m_folder + "/stderr") {
    std::vector<std::string> argv{VQ4_UPDATER, "--state-file", m_statePath};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Variables the constructor sets itself are dropped first, so an inherited value cannot
        // appear twice; XDG_RUNTIME_DIR is kept only when a shared instance key was given.
        if (entry.rfind("LUMO_TIME_SCALE=", 0) != 0 && entry.rfind("VQ4_INSTANCE_KEY=", 0) != 0 &&
            entry.rfind("XDG_DATA_HOME=", 0) != 0 &&
            (instanceKey || entry.rfind("XDG_RUNTIME_DIR=", 0) != 0))
            env.push_back(entry);
    }
    // A process of its own keeps its instance socket in its own (private)
    // folder, which goes with it; processes that share a key share the
    // runtime directory they were given.
    if (!instanceKey)
        env.push_back("XDG_RUNTIME_DIR=" + m_folder);
    env.push_back("XDG_DATA_HOME=" +
                  (place.dataHome.empty() ? m_folder + "/data" : place.dataHome));
    env.push_back("LUMO_TIME_SCALE=" + std::to_string(timeScale));
    // Without a given key, the key ends in this test's pid and a counter: pid 4242 starting its
    // third process gives the suffix 4242-3.
    env.push_back("VQ4_INSTANCE_KEY=" +
                  instanceKey.value_or("vq4-updater-test-" + std::to_string(getpid()) + "-" +
                                       std::to_string(++instanceCounter)));
    // posix_spawn needs null-terminated arrays of char*; these point into argv and env, which must
    // stay alive until the spawn returns.
    std::vector<char*> args, envp;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stderr is a truncated file in the private folder, so stderrText sees only this
    // run.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_stderr.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!place.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, place.workingFolder.c_str());
    // A failed spawn leaves m_pid at -1, which running() treats as not running, so every wait ends
    // at once.
    if (posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

UpdaterProcess::~UpdaterProcess() {
    if (running()) {
        // A running update would ask before quitting: no question is
        // waited for here.
        kill(m_pid, SIGKILL);
        int status = 0;
        // Reaps the killed child so that it does not stay a zombie.
        waitpid(m_pid, &status, 0);
    }
    std::error_code ignored;
    // Errors are swallowed because a destructor must not throw.
    std::filesystem::remove_all(m_folder, ignored);
}

State UpdaterProcess::state() const {
    State state;
    std::ifstream file(m_statePath);
    std::string line;
    // Lines without '=' are skipped, and a later line overwrites an earlier one with the same key;
    // a missing file gives an empty map.
    while (std::getline(file, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos)
            state[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return state;
}

std::string UpdaterProcess::value(const std::string& key) const {
    State s = state();
    auto it = s.find(key);
    return it == s.end() ? std::string() : it->second;
}

bool UpdaterProcess::waitFor(const std::function<bool(const State&)>& condition) {
    const auto end = Clock::now() + kPatience;
    while (Clock::now() < end) {
        State s = state();
        // An empty state means the program has not written the file yet, so the condition is not
        // asked.
        if (!s.empty() && condition(s))
            return true;
        if (!running()) {
            // Re-reads once after the end, so a state the program wrote just before exiting is
            // still seen.
            s = state();
            return !s.empty() && condition(s);
        }
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}

std::string get(const State& state, const std::string& key) {
    auto it = state.find(key);
    return it == state.end() ? std::string() : it->second;
}

bool UpdaterProcess::waitForScreen(const std::string& screen) {
    return waitFor(
        [&](const State& s) { return get(s, "screen") == screen && get(s, "busy") == "0"; });
}

unsigned long UpdaterProcess::window() {
    const auto end = Clock::now() + kPatience;
    // Stops as soon as an id is cached; once one is found, later calls return it without
    // searching.
    while (!m_window && Clock::now() < end && running()) {
        // Mapped: clicks before that would go to the screen behind it.
        std::istringstream ids(WindowTestSupport::xdotoolOutput(
            "search --onlyvisible --pid " + std::to_string(m_pid) + " --classname vq4-updater"));
        // Takes the first id xdotool prints; with no output, m_window stays 0 and the loop polls
        // again.
        ids >> m_window;
        if (!m_window)
            std::this_thread::sleep_for(kPoll);
    }
    return m_window;
}

tRect UpdaterProcess::rect(const State& state, const std::string& key) {
    tRect r;
    auto it = state.find(key);
    if (it != state.end())
        std::sscanf(it->second.c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.width, &r.height);
    return r;
}

bool UpdaterProcess::moveTo(int x, int y) {
    const unsigned long id = window();
    if (!id)
        return false;
    // xdotool's --sync waits for the pointer to move: a pointer that is
    // there already would keep it waiting.
    if (m_pointer && m_pointer->first == x && m_pointer->second == y)
        ++x;
    m_pointer = {x, y};
    return WindowTestSupport::xdotool(WindowTestSupport::mouseMoveTo(id, x, y));
}

bool UpdaterProcess::click(const std::string& rectKey) {
    const tRect r = rect(state(), rectKey);
    // Aims at the centre: for the rectangle 10,20,100,30 the pointer goes to 60,35.
    if (r.width <= 0 || !moveTo(r.x + r.width / 2, r.y + r.height / 2))
        return false;
    return WindowTestSupport::xdotool("click 1");
}

bool UpdaterProcess::key(const std::string& keys) {
    const unsigned long id = window();
    return id != 0 &&
           WindowTestSupport::xdotool("windowfocus --sync " + std::to_string(id) + " key " + keys);
}

bool UpdaterProcess::running() {
    // Once the exit code is cached, waitpid is not called again, because the child has already
    // been reaped.
    if (m_exit || m_pid < 0)
        return false;
    int status = 0;
    pid_t done = waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid) {
        // A child killed by a signal reports 128 plus the signal number, as a shell does: SIGKILL
        // gives 137.
        m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    // A waitpid error (-1) also counts as not running.
    return done == 0;
}

std::optional<int> UpdaterProcess::waitForExit() {
    const auto end = Clock::now() + kPatience;
    while (running() && Clock::now() < end)
        std::this_thread::sleep_for(kPoll);
    // Still running after a minute: the child is killed and reaped, and m_pid is set to -1 so the
    // destructor does not kill it again.
    if (running()) {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return std::nullopt;
    }
    return m_exit;
}

std::string UpdaterProcess::stderrText() const {
    std::ifstream file(m_stderr);
    // Reads the whole file; a missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::unique_ptr<Lumo::UIA::Picture> UpdaterProcess::loadPicture(const std::string& path) {
    auto stream = Lumo::GP::FileStream::open(path, Lumo::GP::IStorage::eRead);
    auto picture = std::make_unique<Lumo::UIA::Picture>();
    // Null when the file cannot be opened or its contents do not decode.
    if (!stream || !picture->load(*stream))
        return nullptr;
    return picture;
}

std::string UpdaterProcess::temporaryPath(const std::string& name) const {
    // Files here are deleted with the folder when this object is destroyed.
    return m_folder + "/" + name;
}

} // namespace UpdaterTesting
