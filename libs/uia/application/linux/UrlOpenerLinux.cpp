/*
 * Opens a web address with xdg-open, found on the PATH and given this program's environment, and
 * returns as soon as the child is started, not when a browser shows the page.
 */
#include "uia/application/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace Lumo::UIA {

bool UrlOpener::open(const std::string& url) {
    if (!isWebAddress(url))
        return false;
    std::string program = "xdg-open";
    std::string argument = url;
    // posix_spawnp takes non-const char pointers, so the program name and address are copied into
    // strings whose data() may be written.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return false;
    // Reaped in the background: xdg-open may wait for the browser.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace Lumo::UIA
