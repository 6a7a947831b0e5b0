#pragma once
// Keeps the program to one instance per user and instance key. The first
// instance listens on a Unix socket named from the key in the user's
// private runtime directory (GP::UserRuntimeDirectory), which other users
// can neither reach nor take; the socket of an instance that died is
// replaced. Without such a directory the program runs unguarded. A later
// instance hands its first command-line argument over to it, as event 10003
// when it names an existing file-system entry (made absolute, since the
// first instance has its own working directory) or as event 10006 when it
// is text matching the URL pattern, asks it to raise its main window, and
// is told to exit. A program whose first argument may be an option names
// the argument to hand over itself (setArgument). The first instance
// delivers hand-overs to its application on the user-interface thread; only
// connections of the same user are served.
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
    // Longest text handed over, on either side: a path (PATH_MAX).
    static constexpr std::size_t kMaxText = 4096;

    struct tHandOver {
        std::uint32_t code;
        std::string text;
    };

    static bool isOtherInstanceRunning(const std::string& key, int mode);
    // The argument a later instance hands over (and that counts for mode 1)
    // in place of its first command-line argument: the document the program
    // found on its command line, wherever it stood; empty for none. Given
    // before isOtherInstanceRunning.
    static void setArgument(std::string argument);
    // Stops listening (Exit_UIA); a later call decides afresh.
    static void close();

    // The socket's path for the key in the directory. A key that is long or
    // holds other characters than letters, digits, '.', '_' and '-' is
    // replaced by its hash; empty when even that does not fit a socket
    // address.
    static std::string socketPath(const std::string& directory, const std::string& key);
    // What a later instance hands over for its argument, if anything.
    static std::optional<tHandOver> handOverFor(const std::string& argument);
    // True when the whole text matches the URL pattern of RFC 3986,
    // appendix B: ^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?
    // Checked in one pass without a regular expression, whose matcher
    // recurses once per character and overflows the stack on long texts.
    static bool matchesUrlPattern(const std::string& text);
    // The first instance's side, on the user-interface thread: delivers a
    // hand-over to the application or raises its main window; true when
    // handled.
    static bool deliver(std::uint32_t code, const std::string& text);
    // The process's command line, one entry per argument.
    static std::vector<std::string> commandLine();
};

} // namespace Lumo::UIA
