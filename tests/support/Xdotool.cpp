/*
 * Each helper runs "xdotool" followed by the caller's words through sh -c in a child process. The
 * blocking helpers wait for it and either judge success by exit status 0 or return the captured
 * output; mouseMoveTo only builds the words.
 */
#include "support/Xdotool.h"

#include <vector>

namespace WindowTestSupport {

using ClipboardTestSupport::ChildProcess;

std::unique_ptr<ChildProcess> startXdotool(const std::string& arguments) {
    return std::make_unique<ChildProcess>(
        std::vector<std::string>{"sh", "-c", "xdotool " + arguments});
}

bool xdotool(const std::string& arguments) {
    auto child = startXdotool(arguments);
    // A process that cannot start counts as a failure.
    if (!child->started())
        return false;
    child->wait();
    return child->exitStatus() == 0;
}

std::string xdotoolOutput(const std::string& arguments) {
    auto child = startXdotool(arguments + " 2>/dev/null");
    child->wait();
    return child->output();
}

std::string mouseMoveTo(unsigned long window, int x, int y) {
    return "mousemove --sync --window " + std::to_string(window) + " " + std::to_string(x) + " " +
           std::to_string(y);
}

} // namespace WindowTestSupport
