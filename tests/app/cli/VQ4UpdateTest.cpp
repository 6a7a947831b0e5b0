// Runs the vq4-update program against its virtual controller and checks
// its exit codes and what it tells the user.
#include "ExitCode.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ExitCode = Lumo::Cli::ExitCode;

namespace {

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

std::string readAll(int fd) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        text.append(buf, std::size_t(n));
    return text;
}

// In place of a signal: the reader of stdout goes away (as `head` does).
constexpr int kCloseOutput = 0;

// Starts the program with stdin from /dev/null; when interruptAt is given,
// sends the signal (or closes the program's stdout) once stdout shows that
// text.
Outcome run(std::vector<std::string> args, const char* interruptAt = nullptr, int signal = SIGINT) {
    int out[2], err[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        int devnull = ::open("/dev/null", 0);
        dup2(devnull, 0);
        setenv("LUMO_TIME_SCALE", "0.01", 1);
        std::vector<char*> argv{const_cast<char*>(VQ4_UPDATE)};
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(VQ4_UPDATE, argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    Outcome r;
    char buf[256];
    ssize_t n;
    bool sent = false;
    while ((n = read(out[0], buf, sizeof buf)) > 0) {
        r.out.append(buf, std::size_t(n));
        if (interruptAt && !sent && r.out.find(interruptAt) != std::string::npos) {
            sent = true;
            if (signal == kCloseOutput)
                break;
            kill(pid, signal);
        }
    }
    close(out[0]);
    r.err = readAll(err[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

bool has(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(VQ4UpdateTest, UpdatesASimulatedControllerAndConfirmsTheRevision) {
    Outcome r = run({"--simulate=0.2.6", "update", "--yes"});
    EXPECT_EQ(r.code, ExitCode::kUpdated) << r.err;
    EXPECT_TRUE(has(r.out, "Installed revision: 0.2.6")) << r.out;
    EXPECT_TRUE(has(r.out, "Downloaded 100% (223476 of 223476 bytes)")) << r.out;
    EXPECT_TRUE(has(r.out, "Updated to revision 0.2.7.")) << r.out;
}

TEST(VQ4UpdateTest, InfoShowsTheControllerWithoutChangingIt) {
    Outcome r = run({"info", "--simulate=0.2.6"});
    EXPECT_EQ(r.code, ExitCode::kUpdated);
    EXPECT_TRUE(has(r.out, "Serial number:      VQ4-0001234")) << r.out;
    EXPECT_TRUE(has(r.out, "Update available:   yes")) << r.out;
}

TEST(VQ4UpdateTest, ExitCodesOfEveryOutcome) {
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says; // on stdout or stderr
    } cases[] = {
        {{"--simulate=0.2.7", "update", "--yes"}, ExitCode::kUpToDate, "up to date"},
        {{"--simulate", "info"}, ExitCode::kUpdated, "Installed revision: 0.2.6"},
        {{"--simulate=0.2.6", "update"}, ExitCode::kCancelled, "use --yes"},
        {{"--simulate", "--fault=refuse-detach", "update", "-y"}, ExitCode::kNoDfuMode, "DFU mode"},
        {{"--simulate", "--fault=no-reappearance", "update", "-y"},
         ExitCode::kNoDfuMode,
         "DFU mode"},
        {{"--simulate", "--fault=transfer-size=8192", "update", "-y"},
         ExitCode::kNoDfuMode,
         "DFU mode"},
        {{"--simulate", "--fault=error-at-block=3", "update", "-y"},
         ExitCode::kDownloadFailed,
         "result -2"},
        {{"--simulate", "--fault=disconnect-at-block=100", "update", "-y"},
         ExitCode::kDownloadFailed,
         "result -2"},
        {{"--simulate", "--fault=tolerant", "--fault=no-return", "update", "-y"},
         ExitCode::kNotBack,
         "did not come back"},
        {{"--simulate", "--fault=return-revision=0.2.5", "update", "-y"},
         ExitCode::kWrongRevision,
         "0.2.5 instead of 0.2.7"},
        {{"--simulate=0.2.6", "--fault=start-in-dfu", "update", "-y"},
         ExitCode::kUpdated,
         "Updated to revision 0.2.7."},
        {{"update", "--yes"}, ExitCode::kNoController, "No Veltro Q4 controller found."},
        {{"--fault=tolerant", "update"}, ExitCode::kUsage, "--fault needs --simulate"},
        {{"--simulate=9", "update"}, ExitCode::kUsage, "revision"},
        {{"frobnicate"}, ExitCode::kUsage, "unknown command"},
        {{}, ExitCode::kUsage, "no command"},
        {{"--help"}, 0, "Exit codes:"},
        {{"--help"}, 0, "Firmware image: a generated test image of 0.2.7"},
        {{"--simulate", "info"}, ExitCode::kUpdated, "Firmware image:     a generated test image"},
        {{"--simulate", "--fault=no-will-detach", "--fault=manifest-wait-reset", "update", "-y"},
         ExitCode::kUpdated,
         "Updated to revision 0.2.7."},
        {{"--version"}, 0, "vq4-update "},
        {{"--simulate=0.2.6,0.2.5", "update", "-y"},
         ExitCode::kSeveralControllers,
         "2 Veltro Q4 controllers are connected:\n  VQ4-0001234\n  VQ4-0001235\n"},
        {{"--simulate=0.2.7,0.2.5", "--serial", "VQ4-0001235", "update", "-y"},
         ExitCode::kUpdated,
         "Updated to revision 0.2.7."},
        {{"--simulate=0.2.7,0.2.5", "--serial=VQ4-0001234", "update", "-y"},
         ExitCode::kUpToDate,
         "up to date"},
        {{"--simulate=0.2.6", "--fault=start-in-dfu", "info"},
         ExitCode::kUpdated,
         "Installed revision: DFU mode\nNewest revision:    0.2.7\nUpdate available:   yes"},
        {{"--simulate=0.2.6,", "info"}, ExitCode::kUpdated, "VQ4-0001234"},
        {{"--simulate=0.2.6,x", "info"}, ExitCode::kUsage, "up to 8 separated by commas"},
        {{"--serial", "", "info"}, ExitCode::kUsage, "--serial needs a serial number"},
    };
    for (const auto& c : cases) {
        Outcome r = run(c.args);
        std::string line;
        for (auto& a : c.args)
            line += a + " ";
        EXPECT_EQ(r.code, c.code) << line << "\n" << r.out << r.err;
        EXPECT_TRUE(has(r.out + r.err, c.says)) << line << "\n" << r.out << r.err;
    }
}

TEST(VQ4UpdateTest, InterruptDuringTheDownloadAsksAndKeepsGoingOnNo) {
    // Slow blocks (a 1 s poll each, scaled) so the signal lands mid-transfer.
    Outcome r =
        run({"--simulate=0.2.6", "--fault=poll-timeout=1000", "update", "--yes"}, "Downloaded 0%");
    EXPECT_TRUE(has(r.err, "Do you really want to quit ? [y/N]")) << r.err;
    EXPECT_EQ(r.code, ExitCode::kUpdated) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "Updated to revision 0.2.7.")) << r.out;
}

// A stop request from a service manager (SIGTERM) or a closed terminal
// (SIGHUP) needs no answer and never cuts the transfer.
TEST(VQ4UpdateTest, TerminationDuringTheDownloadStopsAfterTheTransferWithoutAsking) {
    for (int signal : {SIGTERM, SIGHUP}) {
        Outcome r = run({"--simulate=0.2.6", "--fault=poll-timeout=1000", "update", "--yes"},
                        "Downloaded 0%", signal);
        EXPECT_FALSE(has(r.err, "Do you really want to quit")) << strsignal(signal) << r.err;
        EXPECT_EQ(r.code, ExitCode::kCancelled) << strsignal(signal) << r.out << r.err;
        EXPECT_TRUE(has(r.out, "Downloaded 100%"))
            << strsignal(signal) << ": the transfer was cut: " << r.out;
    }
}

// Output piped into a reader that goes away (`vq4-update ... | head -n 6`):
// the update goes on to its end, and the exit code still says how it ended.
TEST(VQ4UpdateTest, AClosedOutputPipeDoesNotEndTheUpdate) {
    Outcome r = run({"--simulate=0.2.6", "--fault=poll-timeout=1000", "update", "--yes"},
                    "Downloaded 0%", kCloseOutput);
    EXPECT_EQ(r.code, ExitCode::kUpdated) << "ended by a signal, or failed: " << r.err;
    EXPECT_FALSE(has(r.err, "interrupted")) << r.err;
}
