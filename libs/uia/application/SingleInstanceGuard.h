#pragma once
// Keeps the program to one instance per user and instance key. The first
// instance listens on an abstract Unix socket named from the key and the
// user id. A later instance hands its first command-line argument over to
// it, as event 10003 when it names an existing file-system entry (made
// absolute, since the first instance has its own working directory) or as
// event 10006 when it is text matching the URL pattern, asks it to raise its
// main window, and is told to exit. The first instance delivers hand-overs
// to its application on the user-interface thread; only connections of the
// same user are served.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Lumo::UIA {

// True when another instance runs and this one should exit. The first call
// fixes the key. Mode 0: a later instance always exits; mode 1: a later
// instance started without an argument may run.
bool isOtherInstanceRunning(const std::string& key, int mode);

class SingleInstanceGuard {
public:
    // Message codes between the instances.
    static constexpr std::uint32_t kOpenDocument = 10003;
    static constexpr std::uint32_t kOpenUrl = 10006;
    static constexpr std::uint32_t kRaiseWindow = 1;
    // Longest argument handed over.
    static constexpr std::size_t kMaxText = 32 * 1024;

    struct tHandOver {
        std::uint32_t code;
        std::string text;
    };

    static bool isOtherInstanceRunning(const std::string& key, int mode);
    // Stops listening (Exit_UIA); a later call decides afresh.
    static void close();

    // The abstract socket name (without its leading zero byte).
    static std::string socketName(const std::string& key, unsigned userId);
    // What a later instance hands over for its argument, if anything.
    static std::optional<tHandOver> handOverFor(const std::string& argument);
    static bool matchesUrlPattern(const std::string& text);
    // The first instance's side, on the user-interface thread: delivers a
    // hand-over to the application or raises its main window; true when
    // handled.
    static bool deliver(std::uint32_t code, const std::string& text);
    // The process's command line, one entry per argument.
    static std::vector<std::string> commandLine();
};

} // namespace Lumo::UIA
