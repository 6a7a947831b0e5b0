#include "ExitCode.h"

namespace Lumo::Cli::ExitCode {

std::string table() {
    return "Exit codes:\n"
           "  0  updated (info: controller found; check: the file can be used)\n"
           "  2  bad command line\n"
           "  3  already up to date\n"
           "  4  no controller found\n"
           "  5  could not enter DFU mode\n"
           "  6  download failed\n"
           "  7  controller did not come back\n"
           "  8  controller came back with another revision\n"
           "  9  cancelled\n"
           " 10  USB is not available\n"
           " 11  the image is a test image (built in or a file's), which a real controller never "
           "gets\n"
           " 12  several controllers are connected: choose one with --serial\n"
           " 13  the controller is in use by another program; nothing was sent\n"
           " 14  the firmware image this program carries failed its checks (nothing was sent)\n"
           " 15  the firmware file was refused (the reason is printed); nothing was sent\n"
           " 16  the release of the firmware file is not newer than the installed one (see "
           "--allow-older)\n"
           " 17  the firmware file is not signed by the maker (see --allow-unsigned); nothing was "
           "sent\n";
}

} // namespace Lumo::Cli::ExitCode
