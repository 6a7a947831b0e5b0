/*
 * Decides on each call whether output is wanted, checking an environment override before reading
 * the process status file, and writes straight to stderr.
 */
#include "gp/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace Lumo::GP {
namespace {

bool tracerAttached() {
    FILE* f = std::fopen("/proc/self/status", "re");
    if (!f)
        return false;
    char line[256];
    bool attached = false;
    // Stops at the first TracerPid line; a file without one reports no tracer.
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            // strtol skips the whitespace after the colon, and any nonzero pid means traced.
            attached = std::strtol(line + 10, nullptr, 10) != 0;
            break;
        }
    }
    std::fclose(f);
    return attached;
}

} // namespace

bool DebugOutput::isDebuggerPresent() {
    const char* forced = std::getenv("LUMO_DEBUG_OUTPUT");
    if (forced && std::strcmp(forced, "1") == 0)
        return true;
    return tracerAttached();
}

void DebugOutput::write(std::string_view text) {
    if (!isDebuggerPresent())
        return;
    // One write per message so lines from several threads do not interleave.
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        // A failed or zero-length write ends the loop and drops the rest of the text.
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
}

} // namespace Lumo::GP
