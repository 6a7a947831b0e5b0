/*
 * Builds a bounded report text and lets only the first failing thread show it and exit, while
 * later failures park their threads.
 */
#include "gp/Assertion.h"

#include "gp/DebugOutput.h"
#include "gp/MessageBox.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace Lumo::GP {
namespace {

// Failures that may still show a report; fetch_sub returns 1 only for the first caller.
std::atomic<int> g_reportsLeft{1};

const char* usable(const char* s) {
    if (!s)
        return nullptr;
    std::size_t n = 0;
    for (; s[n] != '\0'; ++n) {
        // Rejects any byte of 0x80 or above and any string of 1024 bytes or more, keeping room for
        // the terminator.
        if (static_cast<unsigned char>(s[n]) >= 0x80 || n + 1 >= Assertion::kBufferSize)
            return nullptr;
    }
    return s;
}

[[noreturn]] void stopThisThread() {
    if (DebugOutput::isDebuggerPresent())
        std::raise(SIGTRAP);
    for (;;)
        pause();
}

} // namespace

std::string Assertion::reportText(const char* file, int line, const char* message) {
    const char* f = usable(file);
    const char* m = usable(message);
    char buffer[kBufferSize];
    if (m)
        std::snprintf(buffer, sizeof buffer, "Error %s:%d\n\n%s", f ? f : "", line, m);
    else
        std::snprintf(buffer, sizeof buffer, "Error %s:%d", f ? f : "", line);
    return buffer;
}

void Assertion::fail(const char* file, int line, const char* message) {
    if (g_reportsLeft.fetch_sub(1) != 1) {
        // Undoes this caller's decrement so the count stays at zero.
        g_reportsLeft.fetch_add(1);
        stopThisThread();
    }
    std::string text = reportText(file, line, message);
    ShowMessageBox(text.data(), text.size(), 0, MessageBox::eNoDefault, MessageBox::eNone, nullptr);
    fcloseall();
    _exit(1);
}

} // namespace Lumo::GP
