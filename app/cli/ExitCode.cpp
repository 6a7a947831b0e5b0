#include "ExitCode.h"

#include <cstdio>

namespace Lumo::Cli::ExitCode {

namespace {

struct tMeaning {
    int code;
    const char* text;
};

// The one description of each code: the help's table and the per-controller
// lines of update --all are written from it.
constexpr tMeaning kMeanings[] = {
    {kUpdated, "updated (info, list: controllers found or none; check: the file can be used)"},
    {kUsage, "bad command line"},
    {kUpToDate, "already up to date"},
    {kNoController, "no controller found"},
    {kNoDfuMode, "could not enter DFU mode"},
    {kDownloadFailed, "download failed"},
    {kNotBack, "controller did not come back"},
    {kWrongRevision, "controller came back with another revision"},
    {kCancelled, "cancelled"},
    {kUsbUnavailable, "USB is not available"},
    {kTestImage,
     "the image is a test image (built in or a file's), which a real controller never gets"},
    {kSeveralControllers, "several controllers are connected: choose one with --serial"},
    {kInUse, "the controller is in use by another program; nothing was sent"},
    {kImageFailedChecks,
     "the firmware image this program carries failed its checks (nothing was sent)"},
    {kFileRefused, "the firmware file was refused (the reason is printed); nothing was sent"},
    {kNotNewer,
     "the release of the firmware file is not newer than the installed one (see --allow-older)"},
    {kUnsigned,
     "the firmware file is not signed by the maker (see --allow-unsigned); nothing was sent"},
    {kSomeUpdated, "update --all: some controllers were updated, others not"},
    {kNoneUpdated, "update --all: no controller was updated, for different reasons"},
};

} // namespace

std::string table() {
    std::string text = "Exit codes:\n";
    char number[8];
    for (const tMeaning& m : kMeanings) {
        std::snprintf(number, sizeof number, "%3d  ", m.code);
        text += number;
        text += m.text;
        text += '\n';
    }
    return text;
}

std::string meaning(int code) {
    for (const tMeaning& m : kMeanings)
        if (m.code == code)
            return m.text;
    return {};
}

} // namespace Lumo::Cli::ExitCode
