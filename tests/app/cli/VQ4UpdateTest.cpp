// Runs the vq4-update program against its virtual controller and checks
// its exit codes and what it tells the user.
#include "cli/ExitCode.h"
#include "firmware/ControllerIds.h"
#include "firmware/MakerPublicKeys.h"
#include "hl/FirmwareImageLayout.h"
#include "hl/driver/virtual/VirtualControllerSettings.h"
#include "support/FirmwareFiles.h"
#include "update/FirmwareBackup.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ExitCode = Lumo::Cli::ExitCode;
using FirmwareTestSupport::FirmwareFiles;

namespace {

// code is the exit status, or -1 when the program did not exit normally (for example, when a
// signal killed it). out and err hold everything the program wrote to stdout and stderr.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// In place of a signal: the reader of stdout goes away (as `head` does).
constexpr int kCloseOutput = 0;

// Starts the program with stdin from /dev/null; when interruptAt is given,
// sends the signal (or closes the program's stdout) once stdout (or, with
// --json, where progress goes to stderr, stderr) shows that text. Both are
// read as they come, so neither pipe fills up.
Outcome run(std::vector<std::string> args, const char* interruptAt = nullptr, int signal = SIGINT) {
    // EXPECT rather than ASSERT, because gtest's ASSERT_* macros cannot be used in a function that
    // returns a value. Index 0 of each pipe is the read end kept by the test, and index 1 is the
    // write end given to the program.
    int out[2], err[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    pid_t pid = fork();
    // This branch runs in the child. The write ends become stdout and stderr, and the read ends
    // are closed so that only the parent reads them.
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        // stdin is /dev/null, so a read from it ends at once and a question never waits on the
        // test's own terminal.
        int devnull = ::open("/dev/null", 0);
        dup2(devnull, 0);
        // This is set after fork, so only the program gets it; the test process's environment
        // stays as it was.
        setenv("LUMO_TIME_SCALE", "0.01", 1);
        // argv[0] is the program's path itself. Each argument's data() points into args, which
        // lives until execv replaces the process.
        std::vector<char*> argv{const_cast<char*>(VQ4_UPDATE)};
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(VQ4_UPDATE, argv.data());
        // Reached only if execv fails. _exit is used rather than exit, so the child runs none of
        // the test process's atexit handlers and flushes none of its copied stdio buffers. 127 is
        // the shell's usual code for a command that could not be run.
        _exit(127);
    }
    // The parent drops its copies of the write ends; while it held them, read would never see end
    // of file.
    close(out[1]);
    close(err[1]);
    Outcome r;
    bool sent = false;
    // Both streams are polled together, so the program never blocks on a full pipe while the test
    // waits on the other stream.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&r.out, &r.err};
    // A finished stream gets fd -1, which poll skips. The loop ends once both streams are
    // finished.
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        // poll waits with no time limit. An interruption (EINTR) just goes round the loop again,
        // and any other error stops reading.
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buf[256];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            // A read of 0 (end of file) or an error closes that stream for good.
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                continue;
            }
            texts[i]->append(buf, std::size_t(n));
            // The match is sought in everything that stream has shown so far, so a text split
            // between two reads still matches. sent makes the interruption happen only once,
            // whichever stream shows the text first.
            if (interruptAt && !sent && texts[i]->find(interruptAt) != std::string::npos) {
                sent = true;
                if (signal != kCloseOutput) {
                    kill(pid, signal);
                } else if (fds[0].fd >= 0) {
                    close(fds[0].fd);
                    fds[0].fd = -1;
                }
            }
        }
    }
    int status = 0;
    // The wait comes only after both pipes reached end of file, once the program has closed its
    // outputs.
    waitpid(pid, &status, 0);
    // A run ended by a signal gives -1, so a test that expects an exit code fails instead of
    // taking the signal for one.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

bool has(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(VQ4UpdateTest, UpdatesASimulatedControllerAndConfirmsTheRevision) {
    // --simulate=0.2.6 starts one virtual controller at that release. --yes gives the confirmation
    // that stdin from /dev/null cannot give.
    Outcome r = run({"--simulate=0.2.6", "update", "--yes"});
    EXPECT_EQ(r.code, ExitCode::kUpdated) << r.err;
    EXPECT_TRUE(has(r.out, "Installed revision: 0.2.6")) << r.out;
    // 223476 bytes is the size of the built-in image. This is the one line that plain output
    // prints at 100%.
    EXPECT_TRUE(has(r.out, "Downloaded 100% (223476 of 223476 bytes)")) << r.out;
    EXPECT_TRUE(has(r.out, "Updated to revision 0.2.7.")) << r.out;
}

TEST(VQ4UpdateTest, InfoShowsTheControllerWithoutChangingIt) {
    // The command comes before --simulate here, so options are also taken after the command.
    Outcome r = run({"info", "--simulate=0.2.6"});
    // kUpdated is the success code shared by commands that change nothing, such as info, as well
    // as by a real update.
    EXPECT_EQ(r.code, ExitCode::kUpdated);
    EXPECT_TRUE(has(r.out, "Serial number:      VQ4-0001234")) << r.out;
    EXPECT_TRUE(has(r.out, "Update available:   yes")) << r.out;
}

// Each table entry is one run: its arguments, the expected exit code, and a text that must appear
// on stdout or stderr. The --fault options make the virtual controller misbehave in a named way
// and need --simulate.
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
        {{"check"}, ExitCode::kUsage, "check needs a firmware file: check FILE"},
        {{"--firmware", "a.dfu", "check", "b.dfu"},
         ExitCode::kUsage,
         "give the firmware file once"},
        {{"update", "a.dfu"}, ExitCode::kUsage, "unexpected argument: a.dfu"},
        {{"--release", "0.3.0", "update"}, ExitCode::kUsage, "--release goes with a firmware file"},
        {{"--allow-older", "update"}, ExitCode::kUsage, "--allow-older goes with a firmware file"},
        {{"--firmware", "a.dfu", "--release", "3", "update"},
         ExitCode::kUsage,
         "--release takes a revision like 0.2.7"},
        {{"--help"}, 0, "vq4-update [OPTIONS] check FILE"},
        {{"--help"}, 0, " 15  the firmware file was refused (the reason is printed)"},
        {{"--allow-unsigned", "update"},
         ExitCode::kUsage,
         "--allow-unsigned goes with a firmware file"},
        {{"--help"}, 0, " 17  the firmware file is not signed by the maker (see --allow-unsigned)"},
    };
    // line rebuilds the command line, so every failure message names the case that failed.
    for (const auto& c : cases) {
        Outcome r = run(c.args);
        std::string line;
        for (auto& a : c.args)
            line += a + " ";
        EXPECT_EQ(r.code, c.code) << line << "\n" << r.out << r.err;
        // The text is sought in both streams joined, since some texts are errors on stderr and
        // others are reports on stdout.
        EXPECT_TRUE(has(r.out + r.err, c.says)) << line << "\n" << r.out << r.err;
    }
}

// Several simulated controllers: list, the choice of one by its serial
// number or the start of it, and update --all with its summary and exit code.
TEST(VQ4UpdateTest, SeveralControllers) {
    // Seven controllers, the last one at 0.2.5. Serial numbers count up from VQ4-0001234, so the
    // seventh is VQ4-0001240. It is the only one starting with VQ4-000124, because the first six
    // start with VQ4-000123.
    const std::string seven = "--simulate=0.2.7,0.2.7,0.2.7,0.2.7,0.2.7,0.2.7,0.2.5";
    // Empty expected parts match any text, and err defaults to empty.
    const struct {
        std::vector<std::string> args;
        int code;
        std::string out;      // a part of stdout
        std::string err = ""; // a part of stderr
    } cases[] = {
        // list
        {{"--simulate", "--fault=unplugged", "list"},
         ExitCode::kUpdated,
         "",
         "No Veltro Q4 controller found."},
        {{"--simulate=0.2.6", "list"},
         ExitCode::kUpdated,
         "SERIAL       MODE     INSTALLED  FIRMWARE  UPDATE\n"
         "VQ4-0001234  runtime  0.2.6      0.2.7     yes\n"},
        {{"--simulate=0.2.7", "--simulate=0.2.6", "--fault=start-in-dfu@2", "list"},
         ExitCode::kUpdated,
         "SERIAL       MODE     INSTALLED  FIRMWARE  UPDATE\n"
         "VQ4-0001234  runtime  0.2.7      0.2.7     no\n"
         "VQ4-0001235  dfu      -          0.2.7     yes\n"},
        // The choice of one controller.
        {{"--simulate=0.2.6,0.2.5", "info"},
         ExitCode::kSeveralControllers,
         "",
         "2 Veltro Q4 controllers are connected:\n  VQ4-0001234\n  VQ4-0001235\n"},
        {{"--simulate=0.2.6,0.2.5", "--serial", "VQ4-000123", "update", "-y"},
         ExitCode::kSeveralControllers,
         "",
         "2 Veltro Q4 controllers have a serial number starting with VQ4-000123:\n"
         "  VQ4-0001234\n  VQ4-0001235\nChoose one with more of its serial number"},
        {{seven, "--serial", "VQ4-000124", "update", "-y"},
         ExitCode::kUpdated,
         "Serial number:      VQ4-0001240\nInstalled revision: 0.2.5"},
        {{"--simulate=0.2.6,0.2.5", "--serial", "VQ5", "info"},
         ExitCode::kNoController,
         "",
         "No Veltro Q4 controller with serial number VQ5 found."},
        // update --all
        {{"--simulate=0.2.7", "--simulate=0.2.6", "update", "--all", "-y"},
         ExitCode::kUpdated,
         "Summary:\n  VQ4-0001234: no update needed (installed 0.2.7, the image is 0.2.7)\n"
         "  VQ4-0001235: updated from 0.2.6 to 0.2.7\n"},
        {{"--simulate=0.2.6,0.2.5", "--fault=start-in-dfu@1", "update", "--all", "-y"},
         ExitCode::kUpdated,
         "Summary:\n  VQ4-0001234: updated from DFU mode to 0.2.7\n"
         "  VQ4-0001235: updated from 0.2.5 to 0.2.7\n"},
        {{"--simulate=0.2.7,0.2.7", "update", "--all", "-y"},
         ExitCode::kUpdated,
         "  VQ4-0001235: no update needed (installed 0.2.7, the image is 0.2.7)\n"},
        {{"--simulate=0.2.6,0.2.6", "--fault=error-at-block=3@2", "update", "--all", "-y"},
         ExitCode::kSomeUpdated,
         "Summary:\n  VQ4-0001234: updated from 0.2.6 to 0.2.7\n"
         "  VQ4-0001235: not updated (6: download failed)\n",
         "The download failed"},
        {{"--simulate=0.2.6,0.2.6", "--fault=error-at-block=3", "update", "--all", "-y"},
         ExitCode::kDownloadFailed,
         "  VQ4-0001234: not updated (6: download failed)\n"
         "  VQ4-0001235: not updated (6: download failed)\n"},
        {{"--simulate=0.2.6,0.2.6", "--fault=error-at-block=3@1", "--fault=refuse-detach@2",
          "update", "--all", "-y"},
         ExitCode::kNoneUpdated,
         "  VQ4-0001235: not updated (5: could not enter DFU mode)\n"},
        // The second controller's progress starts at its own 0%, not at the
        // first one's 100% (slow blocks give the view time to look first).
        {{"--simulate=0.2.6,0.2.6", "--fault=poll-timeout=1000", "update", "--all", "-y"},
         ExitCode::kUpdated,
         "Serial number:      VQ4-0001235\nInstalled revision: 0.2.6\nNewest revision:    0.2.7\n"
         "Switching the controller into DFU mode...\nDownloaded 0% ("},
        {{"--simulate", "--fault=unplugged", "update", "--all", "-y"},
         ExitCode::kNoController,
         "",
         "No Veltro Q4 controller found."},
        {{"--simulate=0.2.6,0.2.5", "update", "--all"},
         ExitCode::kCancelled,
         "  VQ4-0001234: not updated (not confirmed)\n",
         "Update 2 controllers (VQ4-0001234, VQ4-0001235) to 0.2.7, one after another? [y/N] \n"
         "Not updated (use --yes)."},
        // What goes with what.
        {{"--simulate", "--serial", "VQ4", "list"},
         ExitCode::kUsage,
         "",
         "list takes every controller: leave out --serial"},
        {{"--simulate", "--serial", "VQ4", "update", "--all"},
         ExitCode::kUsage,
         "",
         "update --all takes every controller: leave out --serial"},
        {{"--simulate", "info", "--all"}, ExitCode::kUsage, "", "--all goes with update"},
        {{"--firmware", "a.dfu", "--allow-older", "update", "--all"},
         ExitCode::kUsage,
         "",
         "--allow-older goes with one controller (--serial), not with --all"},
        {{"--simulate=0.2.6,0.2.6,0.2.6,0.2.6", "--simulate=0.2.6,0.2.6,0.2.6,0.2.6",
          "--simulate=0.2.6", "list"},
         ExitCode::kUsage,
         "",
         "up to 8 separated by commas or in repeated --simulate options"},
        {{"--simulate=0.2.6,0.2.6", "--fault=tolerant@3", "list"},
         ExitCode::kUsage,
         "",
         "--fault=tolerant@3: there are 2 simulated controllers"},
        {{"--simulate=0.2.6", "--fault=tolerant@VQ4-0001234", "list"},
         ExitCode::kUsage,
         "",
         "after @ comes the number of a simulated controller, from 1"},
        {{"--simulate=0.2.6", "--fault=nonsense@1", "list"},
         ExitCode::kUsage,
         "",
         "unknown fault: nonsense"},
        {{"--help"}, 0, " 18  update --all: some controllers were updated, others not\n"},
        {{"--help"}, 0, " 19  update --all: no controller was updated, for different reasons\n"},
    };
    for (const auto& c : cases) {
        Outcome r = run(c.args);
        std::string line;
        for (auto& a : c.args)
            line += a + " ";
        // Every failure in this loop iteration carries the command line.
        SCOPED_TRACE(line);
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        // An empty expected stdout means stdout must really be empty, except for a kUpdated run,
        // whose stdout is then left unchecked (as with list and no controller found).
        if (c.out.empty() && c.code != ExitCode::kUpdated) {
            EXPECT_EQ(r.out, "");
        }
        // An empty part is found in any text, so these two checks pass whenever a case expects
        // nothing.
        EXPECT_TRUE(has(r.out, c.out.c_str())) << r.out;
        EXPECT_TRUE(has(r.err, c.err.c_str())) << r.err;
    }
}

// A stop request during update --all: the running controller's transfer
// finishes and is confirmed, and no further controller is started. The
// signal comes once a tenth of the image is written.
TEST(VQ4UpdateTest, AStopRequestDuringUpdateAllStartsNoFurtherController) {
    // The poll timeout is slowed only on controller 1 (@1), so SIGTERM lands during its transfer.
    // Plain output prints tenths, so "Downloaded 1" first matches the second tenth's line. With
    // 1024-byte blocks, that comes after 22 blocks: 22528 of 223476 bytes, 10%.
    Outcome r =
        run({"--simulate=0.2.6,0.2.6", "--fault=poll-timeout=1000@1", "update", "--all", "--yes"},
            "Downloaded 1", SIGTERM);
    // Some updated: the first controller finished and was confirmed, and the second was never
    // started.
    EXPECT_EQ(r.code, ExitCode::kSomeUpdated) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "Downloaded 100%")) << "the transfer was cut: " << r.out;
    // "Controller 2 of 2" is the heading update --all prints before a second controller. Its
    // absence shows that no second controller was started.
    EXPECT_FALSE(has(r.out, "Controller 2 of 2")) << r.out;
    EXPECT_TRUE(has(r.out, "  VQ4-0001234: updated from 0.2.6 to 0.2.7\n")) << r.out;
    EXPECT_TRUE(has(r.out, "  VQ4-0001235: not started: the update was interrupted\n")) << r.out;
}

TEST(VQ4UpdateTest, InterruptDuringTheDownloadAsksAndKeepsGoingOnNo) {
    // Slow blocks (a 1 s poll each, scaled) so the signal lands mid-transfer.
    Outcome r =
        run({"--simulate=0.2.6", "--fault=poll-timeout=1000", "update", "--yes"}, "Downloaded 1");
    // SIGINT (run's default signal) makes the program ask on stderr. stdin is /dev/null, so no
    // "yes" can come, and the update finishes.
    EXPECT_TRUE(has(r.err, "Do you really want to quit? [y/N]")) << r.err;
    EXPECT_EQ(r.code, ExitCode::kUpdated) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "Updated to revision 0.2.7.")) << r.out;
}

// A stop request from a service manager (SIGTERM) or a closed terminal
// (SIGHUP) during the transfer needs no answer and never cuts it; what is
// reported is what became of the flash: the update, confirmed.
TEST(VQ4UpdateTest, TerminationDuringTheDownloadFinishesTheTransferWithoutAsking) {
    // Both signals are checked the same way, and strsignal names the one that failed.
    for (int signal : {SIGTERM, SIGHUP}) {
        Outcome r = run({"--simulate=0.2.6", "--fault=poll-timeout=1000", "update", "--yes"},
                        "Downloaded 1", signal);
        // No question appears: neither of these signals waits for an answer.
        EXPECT_FALSE(has(r.err, "Do you really want to quit")) << strsignal(signal) << r.err;
        EXPECT_EQ(r.code, ExitCode::kUpdated) << strsignal(signal) << r.out << r.err;
        EXPECT_TRUE(has(r.out, "Downloaded 100%"))
            << strsignal(signal) << ": the transfer was cut: " << r.out;
        EXPECT_TRUE(has(r.out, "Updated to revision 0.2.7.")) << r.out;
    }
}

// Every block taken and manifestation begun, then the controller leaves for
// good as it reboots: the image was written, and the verdict is that the
// controller did not come back.
TEST(VQ4UpdateTest, AControllerThatNeverReturnsAfterAWholeWriteIsNotBack) {
    // --json makes stdout one JSON document, which is parsed whole below. Any other text on stdout
    // would make parse throw and fail the test.
    Outcome r = run({"--json", "--simulate=0.2.6", "--fault=no-return", "update", "--yes"});
    EXPECT_EQ(r.code, ExitCode::kNotBack) << r.out << r.err;
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["outcome"], "not_back");
    // downloaded_bytes equals the whole image, which tells this case apart from a failed download.
    EXPECT_EQ(doc["downloaded_bytes"], 223476);
    EXPECT_FALSE(has(r.err, "The download failed")) << r.err;
}

// Output piped into a reader that goes away (`vq4-update ... | head -n 6`):
// the update goes on to its end, and the exit code still says how it ended.
TEST(VQ4UpdateTest, AClosedOutputPipeDoesNotEndTheUpdate) {
    // stdout is closed at the first progress line, so nearly all of the update's output then goes
    // to a pipe with no reader.
    Outcome r = run({"--simulate=0.2.6", "--fault=poll-timeout=1000", "update", "--yes"},
                    "Downloaded 0%", kCloseOutput);
    // A code of -1 here would mean the program was ended by a signal, such as SIGPIPE from writing
    // to the closed pipe.
    EXPECT_EQ(r.code, ExitCode::kUpdated) << "ended by a signal, or failed: " << r.err;
    EXPECT_FALSE(has(r.err, "interrupted")) << r.err;
}

namespace {

// These are the controller's USB IDs; the .dfu files below carry them in their suffix, and the
// JSON tests expect them as numbers.
constexpr std::uint16_t kVendor = Lumo::VQ4::kControllerVendorId;
constexpr std::uint16_t kProduct = Lumo::VQ4::kControllerProductId;

// A .dfu file for the controller with an image of that release (in its
// information block and its suffix).
std::string dfuFile(const FirmwareFiles& files, std::uint16_t release,
                    std::uint16_t vendor = kVendor, bool testImage = false) {
    // The suffix's device field holds the release, the same value image() puts in the information
    // block, so the two agree. A release of 0x0030 reads as 0.3.0, one hex digit per part.
    FirmwareFiles::tSuffix suffix;
    suffix.vendor = vendor;
    suffix.product = kProduct;
    suffix.device = release;
    char name[32];
    // The release and vendor are joined in hex, so release 0x0030 with vendor 0x1234 gives
    // 0030-1234.dfu. Files made for different cases therefore get different names.
    std::snprintf(name, sizeof name, "%04x-%04x.dfu", unsigned(release), unsigned(vendor));
    // The image is 8192 bytes, the count the update tests expect to see downloaded from a file.
    return files.write(
        name, FirmwareFiles::withSuffix(FirmwareFiles::image(8192, release, testImage), suffix));
}

// The controller's own kind of image: no information block, so no release.
std::string bareImage(const FirmwareFiles& files) {
    // The image is written at release 0 with its information block removed, so the program can
    // learn its release only from --release.
    return files.write("bare.bin", FirmwareFiles::withoutInfoBlock(FirmwareFiles::image(8192, 0)));
}

} // namespace

// The controller gets the file's image (the suffix is never sent) and comes
// back running the file's release; a release the file does not carry comes
// from --release.
TEST(VQ4UpdateTest, UpdatesWithTheImageOfAFirmwareFile) {
    FirmwareFiles files;
    const struct {
        std::vector<std::string> args;
        const char* revision;
    } cases[] = {
        {{"--firmware", dfuFile(files, 0x0030)}, "0.3.0"},
        {{"--firmware", bareImage(files), "--release", "0.3.1"}, "0.3.1"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // --simulate, the command and --yes are appended after each case's --firmware options.
        args.insert(args.end(), {"--simulate=0.2.6", "update", "--yes"});
        Outcome r = run(args);
        EXPECT_EQ(r.code, ExitCode::kUpdated) << r.out << r.err;
        // "File revision:" shows the release read from the file or given with --release. The
        // update must then report the same release back.
        EXPECT_TRUE(has(r.out, (std::string("File revision:      ") + c.revision).c_str()))
            << r.out;
        // 8192 bytes is the image alone, so the DFU suffix is not part of the download.
        EXPECT_TRUE(has(r.out, "Downloaded 100% (8192 of 8192 bytes)")) << r.out;
        EXPECT_TRUE(has(r.out, (std::string("Updated to revision ") + c.revision + ".").c_str()))
            << r.out;
    }
}

// A refused file ends the program before any controller is looked for.
TEST(VQ4UpdateTest, ARefusedFirmwareFileLeavesTheControllerAlone) {
    FirmwareFiles files;
    // The suffix names vendor 0x1234, not the controller's vendor, so the file is refused.
    const std::string other = dfuFile(files, 0x0030, 0x1234);
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--firmware", other, "update", "--yes"},
         "The firmware file " + other +
             " was refused: its DFU suffix is for vendor 0x1234, not the controller's 0x3A7C. "
             "Nothing was sent to the controller.\n"},
        {{"--firmware", bareImage(files), "update", "--yes"},
         "was refused: its release cannot be known: give it with --release X.Y.Z."},
        {{"--firmware", files.folder(), "info"},
         "The firmware file " + files.folder() + " was refused: it is a directory.\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // --simulate comes after the command in every case; the cases below show that the file is
        // looked at first.
        args.push_back("--simulate=0.2.6");
        Outcome r = run(args);
        EXPECT_EQ(r.code, ExitCode::kFileRefused) << r.out << r.err;
        EXPECT_TRUE(has(r.err, c.says.c_str())) << r.err;
        // An empty stdout shows that the file was refused before a controller was shown or
        // switched.
        EXPECT_EQ(r.out, "") << "a controller was looked at";
    }
}

TEST(VQ4UpdateTest, CheckShowsWhatAFirmwareFileHoldsWithoutAController) {
    FirmwareFiles files;
    const std::string dfu = dfuFile(files, 0x0030);
    // A test image marked for vendor 0xFFFF; check still reads it and reports it as meant for the
    // virtual controller only.
    const std::string test = dfuFile(files, 0x0027, 0xFFFF, true);
    const std::string bare = bareImage(files);
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"check", dfu},
         "Firmware file:      " + dfu +
             "\nFormat:             .dfu file (DFU 1.1 suffix, vendor 0x3A7C, product 0x0140)\n"
             "Image size:         8192 bytes\nRelease:            0.3.0 (from its information "
             "block)\nCRC-32:             0x"},
        {{"--firmware", dfu, "check"}, "\nTest image:         no\n"},
        {{"check", test},
         "vendor 0xFFFF, product 0x0140)\nImage size:         8192 bytes\nRelease:            "
         "0.2.7 (from its information block)"},
        {{"check", test}, "\nTest image:         yes (for the virtual controller only)\n"},
        {{"check", bare, "--release", "1.2.3"},
         "Format:             raw image\nImage size:         8192 bytes\nRelease:            1.2.3 "
         "(given with --release)"},
    };
    for (const auto& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        EXPECT_TRUE(has(r.out, c.says.c_str())) << r.out;
    }
    // Without --release, the bare image has no known release, so check refuses it with
    // kFileRefused.
    Outcome refused = run({"check", bare});
    EXPECT_EQ(refused.code, ExitCode::kFileRefused);
    EXPECT_TRUE(has(refused.err, "its release cannot be known")) << refused.err;
}

// A file no newer than the installed release is refused unless asked for,
// and then it is installed like any other.
TEST(VQ4UpdateTest, AFirmwareFileNotNewerThanTheInstalledReleaseNeedsAllowOlder) {
    FirmwareFiles files;
    const std::string file = dfuFile(files, 0x0030);
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{"--simulate=0.3.1", "update", "--yes"},
         ExitCode::kNotNewer,
         "Not updated: the firmware file's revision 0.3.0 is not newer than the installed 0.3.1; "
         "nothing was sent. --allow-older installs it all the same."},
        {{"--simulate=0.3.0", "update", "--yes"}, ExitCode::kNotNewer, "is not newer"},
        {{"--simulate=0.3.1", "--allow-older", "update"},
         ExitCode::kCancelled,
         "Replace revision 0.3.1 on the controller with the older 0.3.0? [y/N]"},
        {{"--simulate=0.3.0", "--allow-older", "update"},
         ExitCode::kCancelled,
         "Install revision 0.3.0 on the controller again? [y/N]"},
        {{"--simulate=0.3.1", "--allow-older", "update", "--yes"},
         ExitCode::kUpdated,
         "Updated to revision 0.3.0."},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // --firmware goes first. The file is release 0.3.0, set against an installed 0.3.1 (older)
        // and an installed 0.3.0 (the same).
        args.insert(args.begin(), {"--firmware", file});
        Outcome r = run(args);
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        EXPECT_TRUE(has(r.out + r.err, c.says)) << r.out << r.err;
    }
}

// A build without the maker's keys (the default) cannot tell who made a
// file: info, update and check say so, whatever lies beside the file (a
// signature, or a damaged one, which is not read), and the file is written
// after its other checks.
TEST(VQ4UpdateTest, WithoutMakerKeysAFilesOriginCannotBeCheckedAndItIsWritten) {
    // The test runs only in builds whose list of maker keys is empty.
    if (!Lumo::MakerPublicKeys::lines().empty())
        GTEST_SKIP() << "this build has the maker's keys";
    if (!FirmwareFiles::haveMinisign())
        GTEST_SKIP() << "minisign is not installed; scripts/setup.sh installs it";
    FirmwareFiles files;
    // Any key pair will do: without maker keys, no signature is read.
    const auto key = files.makeKeyPair("someone");
    ASSERT_TRUE(key);
    const std::string unsignedFile = dfuFile(files, 0x0030);
    const std::string signedFile = files.write("signed.dfu", FirmwareFiles::read(unsignedFile));
    // sign puts its signature beside the file as signed.dfu.minisig, the name that the expected
    // message gives.
    ASSERT_TRUE(FirmwareFiles::sign(signedFile, *key, "VQ4 firmware 0.3.0"));
    const std::string damagedFile = files.write("damaged.dfu", FirmwareFiles::read(unsignedFile));
    // This file next to the image is not a signature at all. The expected message is the same as
    // for a real signature, because neither is read.
    files.write("damaged.dfu.minisig", {'n', 'o', 't', ' ', 'a', ' ', 's', 'i', 'g', '\n'});
    const std::string noKeys =
        "Origin:             cannot be checked: this build has no maker keys";
    const struct {
        std::string file;
        std::string origin;
    } cases[] = {
        {unsignedFile, noKeys + "\n"},
        {signedFile,
         noKeys + "; the signature " + signedFile + ".minisig beside it is not checked\n"},
        {damagedFile,
         noKeys + "; the signature " + damagedFile + ".minisig beside it is not checked\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Outcome check = run({"check", c.file});
        EXPECT_EQ(check.code, 0) << check.err;
        EXPECT_TRUE(has(check.out, c.origin.c_str())) << check.out;
        Outcome info = run({"--firmware", c.file, "--simulate=0.2.6", "info"});
        EXPECT_EQ(info.code, ExitCode::kUpdated) << info.err;
        EXPECT_TRUE(has(info.out, c.origin.c_str())) << info.out;
        Outcome update = run({"--firmware", c.file, "--simulate=0.2.6", "update", "--yes"});
        EXPECT_EQ(update.code, ExitCode::kUpdated) << update.out << update.err;
        EXPECT_TRUE(has(update.out, c.origin.c_str())) << update.out;
        EXPECT_TRUE(has(update.out, "Updated to revision 0.3.0.")) << update.out;
        // No warning appears on stderr: an origin that cannot be checked does not warn by itself.
        EXPECT_FALSE(has(update.err, "Warning")) << update.err;
    }
}

namespace {

// The fields of every --json document, and of its controller and image
// when it has them: scripts rely on the names.
const std::set<std::string> kFields = {
    "command",          "firmware_file",        "controller",  "image",    "update_available",
    "downloaded_bytes", "release_after_update", "backup_file", "verified", "several_controllers",
    "in_use_by",        "lock_problem",         "usb_failure", "outcome",  "messages",
    "exit_code",        "exit_meaning"};
// These are the fields of the controller object, compared as a set of keys.
const std::set<std::string> kControllerFields = {
    "product", "serial_number", "mode", "installed_release", "vendor_id", "product_id"};
// These are the fields of the image object. It is present for the built-in image and for an
// accepted file, and null for a refused file.
const std::set<std::string> kImageFields = {
    "release", "size",        "crc32",         "test_image",           "passed_checks",
    "problem", "origin",      "origin_text",   "needs_allow_unsigned", "description",
    "format",  "format_text", "release_source"};

// Only the top-level keys are collected; nested objects are compared against their own sets.
std::set<std::string> keysOf(const nlohmann::json& object) {
    std::set<std::string> keys;
    for (const auto& item : object.items())
        keys.insert(item.key());
    return keys;
}

// Runs the program with --json; its document when stdout holds exactly one
// (a failure of the test otherwise).
std::optional<nlohmann::json> runJson(std::vector<std::string> args, Outcome& r) {
    // --json is appended after all other arguments. r is filled in even when parsing fails, so the
    // caller still sees the exit code and stderr.
    args.push_back("--json");
    r = run(args);
    try {
        return nlohmann::json::parse(r.out); // one document and nothing else
    } catch (const nlohmann::json::exception& e) {
        // ADD_FAILURE instead of an assertion: the caller still checks the exit code and then
        // skips the document.
        ADD_FAILURE() << e.what() << "\n" << r.out;
        return std::nullopt;
    }
}

// The messages of a document at one level, joined.
std::string messagesOf(const nlohmann::json& doc, const char* level) {
    // Each matching message's text is followed by a newline, in the document's order. The result
    // is "" when no message has that level.
    std::string text;
    for (const auto& m : doc["messages"])
        if (m["level"] == level)
            text += m["text"].get<std::string>() + "\n";
    return text;
}

} // namespace

// With --json, stdout holds one JSON document whatever happens, with every
// field there, numbers as numbers and releases as strings; the progress and
// the question go to stderr.
TEST(VQ4UpdateTest, JsonDocumentsOfInfoUpdateAndCheck) {
    using nlohmann::json;
    FirmwareFiles files;
    const std::string dfu = dfuFile(files, 0x0030);
    const std::string bare = bareImage(files);
    const struct {
        const char* name;
        std::vector<std::string> args;
        int code;
        // expect is called with the parsed document and the run's stderr, where the progress and
        // the question go under --json.
        std::function<void(const json&, const std::string& err)> expect;
    } cases[] = {
        {"info, up to date",
         {"--simulate=0.2.7", "info"},
         ExitCode::kUpdated,
         [](const json& doc, const std::string&) {
             EXPECT_EQ(doc["command"], "info");
             // vendor_id and product_id are numbers, compared against the constants as numbers.
             EXPECT_EQ(doc["controller"], json({{"product", "VELTRO Q4"},
                                                {"serial_number", "VQ4-0001234"},
                                                {"mode", "runtime"},
                                                {"installed_release", "0.2.7"},
                                                {"vendor_id", kVendor},
                                                {"product_id", kProduct}}));
             EXPECT_EQ(doc["update_available"], false);
             EXPECT_EQ(doc["image"]["release"], "0.2.7");
             // The built-in image is 223476 bytes; its origin built_in and test_image true
             // describe it.
             EXPECT_EQ(doc["image"]["size"], 223476);
             EXPECT_EQ(doc["image"]["origin"], "built_in");
             EXPECT_EQ(doc["image"]["test_image"], true);
             EXPECT_TRUE(doc["firmware_file"].is_null());
             EXPECT_EQ(doc["messages"], json::array());
         }},
        {"info, update available, in DFU mode",
         {"--simulate=0.2.6", "--fault=start-in-dfu", "info"},
         ExitCode::kUpdated,
         [](const json& doc, const std::string&) {
             EXPECT_EQ(doc["controller"]["mode"], "dfu");
             // In DFU mode the installed release cannot be read, so it is null rather than a
             // string.
             EXPECT_TRUE(doc["controller"]["installed_release"].is_null());
             EXPECT_EQ(doc["update_available"], true);
         }},
        {"update, up to date",
         {"--simulate=0.2.7", "update", "--yes"},
         ExitCode::kUpToDate,
         [](const json& doc, const std::string&) {
             EXPECT_EQ(doc["command"], "update");
             EXPECT_EQ(
                 doc["messages"],
                 json::parse(R"([{"level": "info", "text": "The controller is up to date."}])"));
             // The value is null, not 0, when no download began.
             EXPECT_TRUE(doc["downloaded_bytes"].is_null());
         }},
        {"updated",
         {"--simulate=0.2.6", "update", "--yes"},
         ExitCode::kUpdated,
         [](const json& doc, const std::string& err) {
             EXPECT_EQ(doc["controller"]["installed_release"], "0.2.6");
             EXPECT_EQ(doc["downloaded_bytes"], 223476);
             EXPECT_EQ(doc["release_after_update"], "0.2.7");
             EXPECT_EQ(messagesOf(doc, "info"), "Updated to revision 0.2.7.\n");
             EXPECT_TRUE(has(err, "Switching the controller into DFU mode...")) << err;
             EXPECT_TRUE(has(err, "Downloaded 100% (223476 of 223476 bytes)")) << err;
         }},
        {"update not confirmed",
         {"--simulate=0.2.6", "update"},
         ExitCode::kCancelled,
         [](const json& doc, const std::string& err) {
             EXPECT_EQ(messagesOf(doc, "error"), "Not updated (use --yes).\n");
             EXPECT_TRUE(has(err, "Update the controller from 0.2.6 to 0.2.7? [y/N]")) << err;
         }},
        {"download failed",
         {"--simulate", "--fault=error-at-block=3", "update", "-y"},
         ExitCode::kDownloadFailed,
         [](const json& doc, const std::string& err) {
             EXPECT_EQ(messagesOf(doc, "error"), "The download failed (result -2).\n");
             // The count stays below the whole image: the error at block 3 stops the transfer
             // partway.
             EXPECT_LT(doc["downloaded_bytes"].get<int>(), 223476);
             EXPECT_TRUE(doc["release_after_update"].is_null());
             EXPECT_TRUE(has(err, "The download failed (result -2).")) << err;
         }},
        {"no controller",
         {"--simulate", "--fault=unplugged", "update", "-y"},
         ExitCode::kNoController,
         [](const json& doc, const std::string&) {
             EXPECT_TRUE(doc["controller"].is_null());
             EXPECT_TRUE(doc["update_available"].is_null());
             EXPECT_EQ(messagesOf(doc, "error"), "No Veltro Q4 controller found.\n");
         }},
        {"several controllers",
         {"--simulate=0.2.6,0.2.5", "info"},
         ExitCode::kSeveralControllers,
         [](const json& doc, const std::string&) {
             EXPECT_EQ(doc["several_controllers"], json({"VQ4-0001234", "VQ4-0001235"}));
         }},
        {"check",
         {"check", dfu},
         ExitCode::kUpdated,
         [dfu](const json& doc, const std::string&) {
             EXPECT_EQ(doc["command"], "check");
             EXPECT_EQ(doc["firmware_file"], dfu);
             EXPECT_TRUE(doc["controller"].is_null());
             const json& image = doc["image"];
             EXPECT_EQ(image["release"], "0.3.0");
             EXPECT_EQ(image["size"], 8192);
             // crc32 must be an unsigned number; its value depends on the generated image, so only
             // its kind is checked.
             EXPECT_TRUE(image["crc32"].is_number_unsigned());
             EXPECT_EQ(image["format"], "dfu");
             EXPECT_EQ(image["release_source"], "info_block");
             EXPECT_EQ(image["test_image"], false);
         }},
        {"update with a file",
         {"--firmware", dfu, "--simulate=0.2.6", "update", "--yes"},
         ExitCode::kUpdated,
         [dfu](const json& doc, const std::string&) {
             EXPECT_EQ(doc["firmware_file"], dfu);
             EXPECT_EQ(doc["image"]["release"], "0.3.0");
             EXPECT_EQ(doc["release_after_update"], "0.3.0");
             EXPECT_EQ(doc["downloaded_bytes"], 8192);
         }},
        {"check, a refused file",
         {"check", bare},
         ExitCode::kFileRefused,
         [bare](const json& doc, const std::string&) {
             EXPECT_EQ(doc["firmware_file"], bare);
             // A refused file gives no image object at all.
             EXPECT_TRUE(doc["image"].is_null());
             EXPECT_TRUE(has(messagesOf(doc, "error"), "its release cannot be known"));
         }},
        {"update, a refused file",
         {"--firmware", bare, "--simulate=0.2.6", "update", "--yes"},
         ExitCode::kFileRefused,
         [](const json& doc, const std::string&) {
             EXPECT_EQ(doc["command"], "update");
             EXPECT_TRUE(doc["controller"].is_null());
             EXPECT_TRUE(has(messagesOf(doc, "error"), "Nothing was sent to the controller."));
         }},
        {"bad command line",
         {"frobnicate"},
         ExitCode::kUsage,
         [](const json& doc, const std::string&) {
             // command is null because the command line was not understood.
             EXPECT_TRUE(doc["command"].is_null());
             EXPECT_EQ(messagesOf(doc, "error"), "unknown command: frobnicate\n");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome r;
        const auto parsed = runJson(c.args, r);
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        if (!parsed)
            continue;
        const json& doc = *parsed;
        // Equality with kFields means every field is present, even when null, and there is no
        // other field.
        EXPECT_EQ(keysOf(doc), kFields);
        if (!doc["controller"].is_null()) {
            EXPECT_EQ(keysOf(doc["controller"]), kControllerFields);
        }
        if (!doc["image"].is_null()) {
            EXPECT_EQ(keysOf(doc["image"]), kImageFields);
        }
        // exit_code, outcome and exit_meaning are checked against ExitCode's own tables for the
        // code the process really returned.
        EXPECT_EQ(doc["exit_code"], r.code);
        EXPECT_EQ(doc["outcome"], ExitCode::name(r.code));
        EXPECT_EQ(doc["exit_meaning"], ExitCode::meaning(r.code));
        c.expect(doc, r.err);
    }
}

namespace {

// The firmware a simulated controller of that release runs at start (what
// it gives back before an update), and where the update keeps it.
std::vector<std::uint8_t> installedFirmware(std::uint16_t release) {
    // installedImageSize comes from the default settings of the virtual controller: the size of
    // the image it runs at start.
    return Lumo::Lhl2::FirmwareImageLayout::makeImage(
        Lumo::Lhl2::VirtualControllerSettings().installedImageSize, release, false);
}
// The default 0x0026 is 0.2.6, the release that --simulate=0.2.6 starts with. The file name comes
// from FirmwareBackup::fileName, applied to the serial, the release and that installed image,
// under XDG_STATE_HOME's vq4-updater/backups.
std::string keptBackup(const std::string& stateHome, std::uint16_t release = 0x0026) {
    return stateHome + "/vq4-updater/backups/" +
           Lumo::FirmwareBackup::fileName("VQ4-0001234", release, installedFirmware(release));
}

} // namespace

// Saving a controller's firmware: on request (backup FILE) and before an
// update, for a controller that can give it back; a tolerant one also has
// what was written read back. What is read back is kept only when two reads
// agree and it passes the image checks; else nothing is written and the
// update fails with its own code (unless --no-backup). Backups never
// replace one another: the same firmware saved again is the file that holds
// it. The backup restores the controller.
TEST(VQ4UpdateTest, BackupOnRequestAndBeforeAnUpdate) {
    using nlohmann::json;
    FirmwareFiles files;
    // Backups kept before an update go under XDG_STATE_HOME, set here to the test's folder. run's
    // children inherit it, and it is unset after the loop.
    setenv("XDG_STATE_HOME", files.folder().c_str(), 1);
    const std::string kept = keptBackup(files.folder());
    const std::string mine = files.folder() + "/mine.dfu";
    const std::string whole = files.folder() + "/whole.dfu";
    // --fault=can-upload lets the virtual controller give its firmware back. The case without it
    // ends with kCannotUpload.
    const std::vector<std::string> uploads = {"--simulate=0.2.6", "--fault=can-upload"};
    // Each case gets the upload options first and --json last.
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = uploads;
        args.insert(args.end(), more.begin(), more.end());
        args.push_back("--json");
        return args;
    };
    const std::string notSaved =
        "Not updated: the firmware the controller runs could not be saved first: ";
    // The cases run in order and build on one another. The second finds mine already written by
    // the first, and the --force case writes it again.
    const struct {
        const char* name;
        std::vector<std::string> args;
        int code;
        json backupFile; // null: none
        json verified;
        std::string error; // part of the error messages
    } cases[] = {
        {"backup", with({"backup", mine}), ExitCode::kUpdated, mine, nullptr, ""},
        {"backup to an existing file", with({"backup", mine}), ExitCode::kBackupNotWritten, nullptr,
         nullptr, "Not saved: " + mine + " exists; nothing was sent to the controller. --force"},
        {"backup --force", with({"backup", mine, "--force"}), ExitCode::kUpdated, mine, nullptr,
         ""},
        {"backup of a controller that does not come back",
         with({"--fault=no-return", "backup", files.folder() + "/kept-anyway.dfu"}),
         ExitCode::kNotBack, files.folder() + "/kept-anyway.dfu", nullptr, ""},
        {"backup of a controller that gives back its whole flash",
         with({"--fault=upload-whole-flash", "backup", whole}), ExitCode::kUpdated, whole, nullptr,
         ""},
        {"backup of a controller that cannot upload",
         {"--simulate=0.2.6", "backup", files.folder() + "/never.dfu", "--json"},
         ExitCode::kCannotUpload,
         nullptr,
         nullptr,
         "it offers no DFU upload"},
        {"backup of a flash that reads back other bytes",
         with({"--fault=upload-other-bytes", "backup", files.folder() + "/never.dfu"}),
         ExitCode::kBackupFailed, nullptr, nullptr,
         "Not saved: the firmware read back from the controller failed the image checks: its "
         "information block gives the CRC-32"},
        {"update: saved first", with({"update", "--yes"}), ExitCode::kUpdated, kept, nullptr, ""},
        {"update --no-backup", with({"update", "--yes", "--no-backup"}), ExitCode::kUpdated,
         nullptr, nullptr, ""},
        {"update of a tolerant controller: verified", with({"--fault=tolerant", "update", "--yes"}),
         ExitCode::kUpdated, kept, true, ""},
        {"update: read back other bytes once written",
         with({"--fault=tolerant", "--fault=upload-other-bytes-from=3", "update", "--yes"}),
         ExitCode::kVerifyFailed, kept, false, "did not read back as it was written"},
        {"update: the backup fails", with({"--fault=upload-stall-at-block=2", "update", "--yes"}),
         ExitCode::kBackupFailed, nullptr, nullptr, notSaved + "the controller's firmware could"},
        {"update: what is read back fails the image checks",
         with({"--fault=upload-other-bytes", "update", "--yes"}), ExitCode::kBackupFailed, nullptr,
         nullptr,
         notSaved + "the firmware read back from the controller failed the image checks: its "
                    "information block gives the CRC-32"},
        {"update: two reads differ", with({"--fault=upload-other-bytes-from=2", "update", "--yes"}),
         ExitCode::kBackupFailed, nullptr, nullptr,
         notSaved + "two reads of the controller's firmware differ at byte 1023: its flash does "
                    "not read back steadily. Nothing was written to it; --no-backup updates "
                    "without saving it."},
        {"update --no-backup of a flash that reads back other bytes",
         with({"--fault=upload-other-bytes", "update", "--yes", "--no-backup"}), ExitCode::kUpdated,
         nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome r = run(c.args);
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        // parse is called with exceptions off, so a stdout that is not JSON gives a discarded
        // value, which the ASSERT below reports.
        const json doc = json::parse(r.out, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << r.out;
        EXPECT_EQ(doc["backup_file"], c.backupFile);
        EXPECT_EQ(doc["verified"], c.verified);
        EXPECT_TRUE(has(messagesOf(doc, "error"), c.error.c_str())) << messagesOf(doc, "error");
        // When a backup fails, nothing was written, so no bytes were downloaded (shown as null or
        // 0).
        if (c.code == ExitCode::kBackupFailed) {
            EXPECT_TRUE(doc["downloaded_bytes"].is_null() || doc["downloaded_bytes"] == 0)
                << "nothing was written";
        }
    }
    // Three updates kept a backup; the same firmware each time, so one file,
    // and no failed one left a file (or half of one) behind.
    std::vector<std::string> backups;
    // Only the backups folder is listed. The three updates that kept a backup all saved the same
    // 0.2.6 image, so exactly one file, the kept one, must be there.
    for (const auto& entry :
         std::filesystem::directory_iterator(files.folder() + "/vq4-updater/backups"))
        backups.push_back(entry.path().string());
    EXPECT_EQ(backups, std::vector<std::string>{kept});
    // The kept file holds the DFU file that FirmwareBackup::dfuFile makes of the installed 0.2.6
    // image.
    EXPECT_EQ(FirmwareFiles::read(kept),
              Lumo::FirmwareBackup::dfuFile(installedFirmware(0x0026), 0x0026));
    // Neither refused backup to never.dfu left a file under that name.
    EXPECT_FALSE(std::filesystem::exists(files.folder() + "/never.dfu"));
    unsetenv("XDG_STATE_HOME");

    // The backup is a firmware file of the release it was made of, and
    // puts it back; so is one made of a whole flash.
    for (const std::string& backup : {mine, whole}) {
        SCOPED_TRACE(backup);
        // The backup carries 0.2.6 and the controller runs 0.2.7, so restoring it is a downgrade
        // and needs --allow-older.
        Outcome restore =
            run({"--simulate=0.2.7", "--firmware", backup, "update", "--yes", "--allow-older"});
        EXPECT_EQ(restore.code, ExitCode::kUpdated) << restore.out << restore.err;
        EXPECT_TRUE(has(restore.out, "Updated to revision 0.2.6.")) << restore.out;
    }
}

// backup FILE looks at the file before it looks for the controller: a
// folder that is not there or cannot be written to, a name too long for its
// file system, an existing file (a link to nothing too; unless --force) are
// refused before anything is sent or said of the controller. The hint about
// --force comes only where it helps.
TEST(VQ4UpdateTest, ABackupFileIsLookedAtBeforeTheController) {
    FirmwareFiles files;
    const std::string folder = files.folder();
    const std::string there = files.write("there.dfu", {1, 2, 3});
    // The link points to a name that is not there; it must still count as an existing file.
    ASSERT_EQ(::symlink("nowhere", (folder + "/dangling.dfu").c_str()), 0);
    const std::string readOnly = folder + "/read-only";
    // Mode 0500 lets the owner read and search the folder but not create files in it.
    ASSERT_EQ(::mkdir(readOnly.c_str(), 0500), 0);
    // 252 + 4 = 256 bytes, one more than the 255 bytes the expected message gives as the limit.
    const std::string longName = std::string(252, 'n') + ".dfu";
    const std::string nothingSent = "; nothing was sent to the controller.";
    const std::string force = " --force replaces an existing file.";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string says;
        bool asUser; // the superuser may write anywhere
    } cases[] = {
        {"a missing folder",
         {"backup", folder + "/missing/x.dfu"},
         "Not saved: the folder " + folder + "/missing does not exist" + nothingSent + "\n",
         false},
        {"an existing file",
         {"backup", there},
         "Not saved: " + there + " exists" + nothingSent + force,
         false},
        {"a link to nothing",
         {"backup", folder + "/dangling.dfu"},
         "Not saved: " + folder + "/dangling.dfu exists" + nothingSent + force,
         false},
        {"a name too long",
         {"backup", folder + "/" + longName},
         "Not saved: the name " + longName +
             " is longer than the 255 bytes its folder's file system allows" + nothingSent + "\n",
         false},
        {"--force onto a folder",
         {"backup", readOnly, "--force"},
         "Not saved: " + readOnly + " is a folder" + nothingSent + "\n",
         false},
        {"a folder that cannot be written to",
         {"backup", readOnly + "/x.dfu"},
         "Not saved: the folder " + readOnly + " cannot be written to (Permission denied)" +
             nothingSent + "\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The superuser ignores the folder's mode, so the permission case is skipped when running
        // as root.
        if (c.asUser && ::geteuid() == 0)
            continue;
        std::vector<std::string> args = {"--simulate=0.2.6", "--fault=can-upload"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = run(args);
        EXPECT_EQ(r.code, ExitCode::kBackupNotWritten) << r.out << r.err;
        EXPECT_TRUE(has(r.err, c.says.c_str())) << r.err;
        // An empty stdout shows the controller was neither shown nor switched.
        EXPECT_EQ(r.out, "") << "neither the controller shown nor switched";
    }
    // The refused run left the existing file unchanged.
    EXPECT_EQ(FirmwareFiles::read(there), (std::vector<std::uint8_t>{1, 2, 3}));
    ::chmod(readOnly.c_str(), 0700);
}

// A backup file is made as other programs make files, with mode 0666 less
// the umask, under any name its folder's file system takes (255 bytes), and
// also where the file system has no RENAME_NOREPLACE, or no hard links
// either (vfat, exFAT: the program goes another way there, never half a
// file under the name); so is the backup before an update. No temporary
// file stays.
TEST(VQ4UpdateTest, BackupFilesAreMadeOnEveryFileSystem) {
    FirmwareFiles files;
    const std::string refusals = files.folder() + "/refusals";
    const struct {
        const char* name;
        mode_t umask;
        // preload is true only in the last two cases; hardLinks false makes link refused as well
        // as renameat2.
        bool preload;
        bool hardLinks;
        std::string file;
        const char* refused; // the calls the program was refused
    } cases[] = {
        {"the longest name", 022, false, true, std::string(251, 'n') + ".dfu", ""},
        {"a umask that lets the group write", 002, false, true, "group.dfu", ""},
        {"a umask that keeps others out", 077, false, true, "private.dfu", ""},
        {"no RENAME_NOREPLACE", 022, true, true, "no-rename.dfu", "renameat2\n"},
        {"no hard links either", 022, true, false, "no-links.dfu", "renameat2\nlink\n"},
    };
    // The umask is per process and inherited by run's children. It is set to a known 022 here and
    // restored to the saved value at the end.
    const mode_t saved = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, named by its index (&c - cases), so the listing below
        // sees only that case's files.
        const std::string folder = files.folder() + "/" + std::to_string(&c - cases);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        if (c.preload) {
            // LD_PRELOAD loads NO_LINKS_PRELOAD into the program. The expected lists show which
            // calls it refuses and that they are written to the refusals file.
            setenv("LD_PRELOAD", NO_LINKS_PRELOAD, 1);
            setenv("LUMO_TEST_REFUSALS", refusals.c_str(), 1);
            setenv("LUMO_TEST_NO_HARD_LINKS", c.hardLinks ? "0" : "1", 1);
        }
        setenv("XDG_STATE_HOME", folder.c_str(), 1);
        ::umask(c.umask);
        const std::string path = folder + "/" + c.file;
        // Two runs per case: backup FILE to the chosen name, and an update that keeps its own
        // backup under XDG_STATE_HOME.
        Outcome backup = run({"--simulate=0.2.6", "--fault=can-upload", "backup", path});
        Outcome update = run({"--simulate=0.2.6", "--fault=can-upload", "update", "--yes"});
        ::umask(022);
        // The environment is restored before the checks, so an ASSERT that ends the test early
        // leaves no setting behind.
        unsetenv("XDG_STATE_HOME");
        unsetenv("LD_PRELOAD");
        unsetenv("LUMO_TEST_REFUSALS");
        unsetenv("LUMO_TEST_NO_HARD_LINKS");

        EXPECT_EQ(backup.code, ExitCode::kUpdated) << backup.out << backup.err;
        EXPECT_EQ(update.code, ExitCode::kUpdated) << update.out << update.err;
        const std::string kept = keptBackup(folder);
        const auto dfu = Lumo::FirmwareBackup::dfuFile(installedFirmware(0x0026), 0x0026);
        for (const std::string& made : {path, kept}) {
            SCOPED_TRACE(made);
            // Both files hold the same DFU file of the installed 0.2.6 image.
            EXPECT_EQ(FirmwareFiles::read(made), dfu);
            struct stat s {};
            ASSERT_EQ(::stat(made.c_str(), &s), 0);
            // The mode is 0666 less the umask: 022 gives 0644, 002 gives 0664 and 077 gives 0600.
            EXPECT_EQ(s.st_mode & 0777, 0666 & ~c.umask);
        }
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            names.insert(entry.path().filename().string());
        // Exactly the chosen file, the two folders and the kept backup may appear, so no temporary
        // file is left.
        EXPECT_EQ(names, (std::set<std::string>{c.file, "vq4-updater", "backups",
                                                kept.substr(kept.rfind('/') + 1)}));
        // Each run was refused the ways the file system lacks, once each.
        std::string refused;
        for (std::uint8_t b : FirmwareFiles::read(refusals))
            refused += char(b);
        // Both runs append to the same refusals file, so each case's list appears twice; it is
        // removed before the next case.
        EXPECT_EQ(refused, std::string(c.refused) + c.refused);
        ::unlink(refusals.c_str());
    }
    ::umask(saved);
}

// An update stopped after the backup was kept still names it: the JSON
// document's backup_file, and a sentence.
TEST(VQ4UpdateTest, AStoppedUpdateNamesTheBackupItKept) {
    FirmwareFiles files;
    // The backup kept before the update goes under this folder.
    setenv("XDG_STATE_HOME", files.folder().c_str(), 1);
    // The stop comes during the transfer (a tenth of it written), which
    // finishes; the run reports the backup it made before.
    Outcome r = run({"--simulate=0.2.6", "--fault=can-upload", "--fault=poll-timeout=1000",
                     "update", "--yes", "--json"},
                    "Downloaded 1", SIGTERM);
    // The variable is unset right after the run, so later tests do not inherit it.
    unsetenv("XDG_STATE_HOME");
    // SIGTERM lets the transfer finish and the update be confirmed, so the code is kUpdated.
    EXPECT_EQ(r.code, ExitCode::kUpdated) << r.out << r.err;
    const auto doc = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << r.out;
    const std::string kept = keptBackup(files.folder());
    // backup_file names the backup kept before the transfer, even though the run was stopped.
    EXPECT_EQ(doc["backup_file"], kept);
    EXPECT_TRUE(has(messagesOf(doc, "info"),
                    ("The firmware the controller ran is saved as " + kept + ".").c_str()))
        << r.out;
    EXPECT_TRUE(std::filesystem::is_regular_file(kept));
}

namespace {

// The fields of the documents of list and update --all, and of each of
// their controllers (update --all adds how each one's update ended).
const std::set<std::string> kEveryControllerFields = {
    "command", "firmware_file", "image",     "controllers", "usb_failure",
    "outcome", "messages",      "exit_code", "exit_meaning"};
// These are the fields of each controller in list; kUpdatedFields adds how each one's update
// ended.
const std::set<std::string> kListedFields = {"serial_number", "mode", "installed_release",
                                             "would_write", "update_available"};
const std::set<std::string> kUpdatedFields = {
    "serial_number", "mode",      "installed_release", "would_write",      "update_available",
    "outcome",       "exit_code", "message",           "downloaded_bytes", "release_after_update",
    "backup_file",   "verified"};

} // namespace

// list and update --all with --json: one document with a record for each
// controller, by serial number; progress and the headings of update --all
// go to stderr. A controller's backup and read-back stay its own.
TEST(VQ4UpdateTest, JsonDocumentsOfListAndUpdateAll) {
    using nlohmann::json;
    FirmwareFiles files;
    const std::string bare = bareImage(files);
    // Backups kept by update --all go under this folder; the variable is unset after the loop.
    setenv("XDG_STATE_HOME", files.folder().c_str(), 1);
    const std::string kept = keptBackup(files.folder());
    const struct {
        const char* name;
        std::vector<std::string> args;
        int code;
        std::function<void(const json&, const std::string& err)> expect;
    } cases[] = {
        {"list, one of two in DFU mode",
         {"--simulate=0.2.6,0.2.7", "--fault=start-in-dfu@2", "list"},
         ExitCode::kUpdated,
         [](const json& doc, const std::string&) {
             EXPECT_EQ(doc["command"], "list");
             EXPECT_EQ(doc["controllers"], json::parse(R"([
                 {"serial_number": "VQ4-0001234", "mode": "runtime", "installed_release": "0.2.6",
                  "would_write": "0.2.7", "update_available": true},
                 {"serial_number": "VQ4-0001235", "mode": "dfu", "installed_release": null,
                  "would_write": "0.2.7", "update_available": true}])"));
             EXPECT_EQ(doc["image"]["release"], "0.2.7");
             EXPECT_EQ(doc["messages"], json::array());
         }},
        {"list, none connected",
         {"--simulate", "--fault=unplugged", "list"},
         ExitCode::kUpdated,
         [](const json& doc, const std::string& err) {
             EXPECT_EQ(doc["controllers"], json::array());
             EXPECT_EQ(messagesOf(doc, "warning"), "No Veltro Q4 controller found.\n");
             EXPECT_TRUE(has(err, "No Veltro Q4 controller found.")) << err;
         }},
        {"update --all, the second one fails",
         {"--simulate=0.2.6,0.2.6,0.2.7", "--fault=error-at-block=3@2", "update", "--all", "-y"},
         ExitCode::kSomeUpdated,
         [](const json& doc, const std::string& err) {
             EXPECT_EQ(doc["command"], "update");
             const json& c = doc["controllers"];
             // There are three records in serial order, including the third, which needed no
             // update.
             ASSERT_EQ(c.size(), 3u);
             EXPECT_EQ(c[0]["serial_number"], "VQ4-0001234");
             EXPECT_EQ(c[0]["outcome"], "ok");
             EXPECT_EQ(c[0]["exit_code"], 0);
             EXPECT_EQ(c[0]["message"], "updated from 0.2.6 to 0.2.7");
             EXPECT_EQ(c[0]["release_after_update"], "0.2.7");
             EXPECT_EQ(c[1]["serial_number"], "VQ4-0001235");
             EXPECT_EQ(c[1]["outcome"], "download_failed");
             EXPECT_EQ(c[1]["exit_code"], ExitCode::kDownloadFailed);
             EXPECT_EQ(c[1]["message"], "not updated (6: download failed)");
             EXPECT_TRUE(c[1]["release_after_update"].is_null());
             // Each count is the controller's own: all of the first one's
             // image; of the second's, the blocks before block 3 (of 1024
             // bytes each); none for the one that needed no update.
             EXPECT_EQ(c[0]["downloaded_bytes"], 223476);
             EXPECT_EQ(c[1]["downloaded_bytes"], 3 * 1024);
             EXPECT_TRUE(c[2]["downloaded_bytes"].is_null());
             EXPECT_EQ(c[2]["installed_release"], "0.2.7");
             EXPECT_EQ(c[2]["update_available"], false);
             EXPECT_EQ(c[2]["outcome"], "up_to_date");
             EXPECT_EQ(c[2]["exit_code"], ExitCode::kUpToDate);
             EXPECT_EQ(messagesOf(doc, "info"), "Updated to revision 0.2.7.\n");
             EXPECT_EQ(messagesOf(doc, "error"), "The download failed (result -2).\n");
             // The heading counts only the two controllers that need an update, not the third,
             // which is up to date.
             EXPECT_TRUE(has(err, "Controller 2 of 2:")) << err;
         }},
        {"update --all, only the first one saved and read back",
         {"--simulate=0.2.6,0.2.6", "--fault=can-upload@1", "--fault=tolerant@1", "update", "--all",
          "-y"},
         ExitCode::kUpdated,
         [kept](const json& doc, const std::string&) {
             const json& c = doc["controllers"];
             ASSERT_EQ(c.size(), 2u);
             // Only controller 1 can upload and is tolerant, so only it has a backup and a
             // verified read-back; controller 2 has null for both.
             EXPECT_EQ(c[0]["backup_file"], kept);
             EXPECT_EQ(c[0]["verified"], true);
             EXPECT_TRUE(c[1]["backup_file"].is_null());
             EXPECT_TRUE(c[1]["verified"].is_null());
             EXPECT_EQ(c[1]["outcome"], "ok");
         }},
        {"update --all, a refused file",
         {"--firmware", bare, "--simulate=0.2.6", "update", "--all", "-y"},
         ExitCode::kFileRefused,
         [bare](const json& doc, const std::string&) {
             EXPECT_EQ(doc["firmware_file"], bare);
             // A refused file ends the run before any controller is listed, so controllers is an
             // empty array.
             EXPECT_EQ(doc["controllers"], json::array());
             EXPECT_TRUE(doc["image"].is_null());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome r;
        const auto parsed = runJson(c.args, r);
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        if (!parsed)
            continue;
        const json& doc = *parsed;
        EXPECT_EQ(keysOf(doc), kEveryControllerFields);
        // command "update" here means update --all, whose records carry kUpdatedFields; list
        // records carry kListedFields.
        const bool all = doc["command"] == "update";
        for (const json& controller : doc["controllers"])
            EXPECT_EQ(keysOf(controller), all ? kUpdatedFields : kListedFields);
        if (!doc["image"].is_null()) {
            EXPECT_EQ(keysOf(doc["image"]), kImageFields);
        }
        EXPECT_EQ(doc["exit_code"], r.code);
        EXPECT_EQ(doc["outcome"], ExitCode::name(r.code));
        EXPECT_EQ(doc["exit_meaning"], ExitCode::meaning(r.code));
        c.expect(doc, r.err);
    }
    unsetenv("XDG_STATE_HOME");
}
