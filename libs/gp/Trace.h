#pragma once
// The severity trace used by the device layer. The caller decides whether a
// message is produced (isEnabled), so a suppressed message is never
// formatted; LUMO_TRACE does both steps.
#include <cstdint>
#include <string>

namespace Lumo::GP {

class Trace {
public:
    enum eSeverity : std::uint8_t { eTrace = 1, eError = 2, eFatal = 3 };
    static constexpr std::int32_t kDefaultThreshold = 2;
    static constexpr std::size_t kBufferSize = 1024;

    // A message of severity s is produced when the threshold is at most s; a
    // trace message (severity 1) also needs its channel in the enabled set.
    static bool isEnabled(std::uint8_t severity, const char* channel);
    // Formats printf-style into a 1024-byte buffer (longer output is cut) and
    // passes it to the debugger output.
    static void write(const char* format, ...) __attribute__((format(printf, 1, 2)));

    static std::int32_t threshold();
    static void setThreshold(std::int32_t threshold);
    static void enableChannel(const std::string& channel);
    static void disableAllChannels();
};

} // namespace Lumo::GP

#define LUMO_TRACE(severity, channel, ...)                                                         \
    do {                                                                                           \
        if (::Lumo::GP::Trace::isEnabled((severity), (channel)))                                   \
            ::Lumo::GP::Trace::write(__VA_ARGS__);                                                 \
    } while (0)
