// vq4-updater as a process on the X server (run under xvfb-run -s -noreset:
// a server that resets when its last client leaves refuses the next one for
// a moment):
//
// - BM_StartupBareSdl: the reference, a bare SDL program that opens a window
//   of the updater's client size and presents one frame of that size.
// - BM_StartupUpdater: vq4-updater --simulate=0.2.7 (the whole start-up: the
//   libraries, the virtual controller, the first scan, the window, the
//   styled wizard) until its first frame shows; its resident memory then.
// - BM_WheelLoopCpu: the user-interface thread's CPU time while the busy
//   wheel turns during a download (and the whole process's, the download
//   worker included), over four seconds.
//
// Time runs from the spawn until the X server holds the window's first
// frame: two pixels of the window read back from the server (the window
// colour at the bottom left and, for the updater, the green edge of its
// "up to date" panel) are polled every 100 µs.
#include "common/RatioReporter.h"
#include "support/Xdotool.h"

#include <benchmark/benchmark.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::uint32_t kWindowColour = 0xF2F2F2;
constexpr std::uint32_t kUpToDateGreen = 0x2E9A5E;

int ignoreErrors(Display*, XErrorEvent*) {
    return 0; // a window not mapped yet cannot be read back
}

class XServer {
public:
    XServer() : m_display(XOpenDisplay(nullptr)) {
        XSetErrorHandler(ignoreErrors);
        if (m_display)
            m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    }
    ~XServer() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display != nullptr; }

    // The top-level window the process announced, or 0.
    Window windowOf(pid_t pid) {
        Window root = 0, parent = 0, found = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, children[i], m_pidAtom, 0, 1, False, XA_CARDINAL,
                                   &type, &format, &items, &after, &data) == Success &&
                data && items == 1 && *reinterpret_cast<unsigned long*>(data) == unsigned(pid))
                found = children[i];
            if (data)
                XFree(data);
        }
        if (children)
            XFree(children);
        return found;
    }

    bool pixelIs(Window window, int x, int y, std::uint32_t rgb) {
        XImage* image = XGetImage(m_display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return false;
        const bool same = (XGetPixel(image, 0, 0) & 0xFFFFFF) == rgb;
        XDestroyImage(image);
        return same;
    }

private:
    Display* m_display;
    Atom m_pidAtom = 0;
};

pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    std::vector<char*> argv, envp;
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void end(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

struct tPixel {
    int x, y;
    std::uint32_t rgb;
};

// Waits until the process's window shows the pixels; the window, or 0 after
// ten seconds.
Window waitForFrame(XServer& x, pid_t pid, const std::vector<tPixel>& pixels) {
    const auto end = Clock::now() + 10s;
    while (Clock::now() < end) {
        // Looked for afresh each time: SDL may announce a short-lived
        // window of its own before the real one.
        const Window window = x.windowOf(pid);
        bool shown = window != 0;
        for (const tPixel& p : pixels)
            shown = shown && x.pixelIs(window, p.x, p.y, p.rgb);
        if (shown)
            return window;
        std::this_thread::sleep_for(100us);
    }
    return 0;
}

long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

int g_instance = 0;

std::string instanceKey() {
    return "VQ4_INSTANCE_KEY=bench-startup-" + std::to_string(getpid()) + "-" +
           std::to_string(++g_instance);
}

void measureStartup(benchmark::State& state, const std::vector<std::string>& command,
                    const std::vector<tPixel>& firstFrame, bool memory,
                    const std::vector<std::string>& environment = {}) {
    XServer x;
    if (!x.isOpen()) {
        state.SkipWithError("no X server: run under xvfb-run -s -noreset");
        return;
    }
    double rss = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::vector<std::string> env(environment);
        env.push_back(instanceKey());
        const pid_t pid = spawn(command, env);
        const Window window = waitForFrame(x, pid, firstFrame);
        const auto took = Clock::now() - start;
        if (memory)
            rss += double(residentKilobytes(pid)) / 1024.0;
        end(pid);
        if (!window) {
            state.SkipWithError("no first frame within ten seconds");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(took).count());
    }
    if (memory)
        state.counters["rss_MB"] = rss / double(state.iterations());
}

void BM_StartupBareSdl(benchmark::State& state) {
    measureStartup(state, {BARE_WINDOW}, {{4, 330, kWindowColour}, {30, 220, kWindowColour}},
                   false);
}
BENCHMARK(BM_StartupBareSdl)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// The same reference with the input method started as the updater starts it
// (no compose table), so that the ratio shows the updater's own cost.
void BM_StartupBareSdlNoCompose(benchmark::State& state) {
    measureStartup(state, {BARE_WINDOW}, {{4, 330, kWindowColour}, {30, 220, kWindowColour}}, false,
                   {"XCOMPOSEFILE=/dev/null"});
}
BENCHMARK(BM_StartupBareSdlNoCompose)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

void BM_StartupUpdater(benchmark::State& state) {
    measureStartup(state, {VQ4_UPDATER, "--simulate=0.2.7"},
                   {{4, 330, kWindowColour}, {30, 220, kUpToDateGreen}}, true);
}
BENCHMARK(BM_StartupUpdater)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// CPU time of a thread (nanoseconds, from the scheduler's statistics).
double cpuNanoseconds(const std::string& schedstat) {
    std::ifstream file(schedstat);
    double ns = 0;
    file >> ns;
    return ns;
}

double processCpuNanoseconds(pid_t pid) {
    double total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    FILE* list = popen(("ls " + tasks).c_str(), "r");
    char tid[32];
    while (list && std::fscanf(list, "%31s", tid) == 1)
        total += cpuNanoseconds(tasks + "/" + tid + "/schedstat");
    if (list)
        pclose(list);
    return total;
}

// The action button (UPDATE) and the quit button in the wizard's layout;
// the quit button's place shows the white body panel once the Updating
// screen hides it. Read from the pixels, so that no test option (such as
// the state file) adds work to the loop being measured.
constexpr int kActionX = 546, kActionY = 296;
constexpr tPixel kQuitButtonGone{438, 297, 0xFFFFFF};

void BM_WheelLoopCpu(benchmark::State& state) {
    XServer x;
    if (!x.isOpen()) {
        state.SkipWithError("no X server: run under xvfb-run -s -noreset");
        return;
    }
    double uiShare = 0, processShare = 0;
    for (auto _ : state) {
        // A download of about nine seconds at full time scale.
        const pid_t pid =
            spawn({VQ4_UPDATER, "--simulate=0.2.6", "--fault=poll-timeout=40"}, {instanceKey()});
        const Window window = waitForFrame(x, pid, {{4, 330, kWindowColour}});
        bool updating = false;
        if (window) {
            updating =
                WindowTestSupport::xdotool(
                    WindowTestSupport::mouseMoveTo(window, kActionX, kActionY) + " click 1") &&
                waitForFrame(x, pid, {kQuitButtonGone}) != 0;
        }
        if (!updating) {
            end(pid);
            state.SkipWithError("the update did not start");
            return;
        }
        std::this_thread::sleep_for(500ms);
        const std::string ui =
            "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat";
        const double ui0 = cpuNanoseconds(ui), all0 = processCpuNanoseconds(pid);
        const auto start = Clock::now();
        std::this_thread::sleep_for(4s);
        const double wall = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        const double ui1 = cpuNanoseconds(ui), all1 = processCpuNanoseconds(pid);
        const bool stillUpdating =
            x.pixelIs(x.windowOf(pid), kQuitButtonGone.x, kQuitButtonGone.y, kQuitButtonGone.rgb);
        end(pid);
        if (!stillUpdating) {
            state.SkipWithError("the download ended before the measurement did");
            return;
        }
        uiShare += (ui1 - ui0) / wall * 100.0;
        processShare += (all1 - all0) / wall * 100.0;
        state.SetIterationTime(wall / 1e9);
    }
    state.counters["ui_thread_cpu_%"] = uiShare / double(state.iterations());
    state.counters["process_cpu_%"] = processShare / double(state.iterations());
}
BENCHMARK(BM_WheelLoopCpu)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return Lumo::Bench::runWithRatios(argc, argv,
                                      {{"BM_StartupUpdater/iterations:15/manual_time",
                                        "BM_StartupBareSdl/iterations:15/manual_time"},
                                       {"BM_StartupUpdater/iterations:15/manual_time",
                                        "BM_StartupBareSdlNoCompose/iterations:15/manual_time"}});
}
