#pragma once
// The report of a broken internal invariant. The first failure in the process
// shows "Error <file>:<line>" (and the message after a blank line) in a
// message box captioned with the application name, closes the C streams and
// ends the process with exit code 1. A failure while that report is up stops
// its own thread for good.
#include <cstddef>
#include <string>

namespace Lumo::GP {

class Assertion {
public:
    static constexpr std::size_t kBufferSize = 1024;

    [[noreturn]] static void fail(const char* file, int line, const char* message);
    // The report text for a failure: file and message are used only when all
    // their bytes are ASCII and they are shorter than 1024 bytes.
    static std::string reportText(const char* file, int line, const char* message);
};

} // namespace Lumo::GP

#define LUMO_ASSERT(cond, message)                                                                 \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::Lumo::GP::Assertion::fail(__FILE__, __LINE__, (message));                            \
    } while (0)
