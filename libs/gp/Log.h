#pragma once
// The channel log of the foundation and the widget toolkit. A message on a
// null or empty channel, or on a channel that begins with "+", is written to
// the debugger output as "<channel without its sign>: <message>\n"; other
// channels are suppressed unless the channel filter is on and lists them.
#include <cstddef>
#include <optional>
#include <string>

namespace Lumo::GP {

class Log {
public:
    static void write(const char* channel, const char* message, std::size_t length);
    // The line that write() would emit, or nothing when the channel is
    // suppressed.
    static std::optional<std::string> format(const char* channel, const char* message,
                                             std::size_t length);

    static void setFilter(bool on);
    static void enableChannel(const std::string& channel);
    // Empties the set of enabled channels (the foundation's shutdown does).
    static void clearChannels();
};

} // namespace Lumo::GP
