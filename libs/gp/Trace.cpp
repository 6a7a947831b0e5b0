/*
 * Keeps the threshold in an atomic and the enabled channels in a sorted vector under a
 * reader-writer lock. Checks share the lock; only channel changes take it alone.
 */
#include "gp/Trace.h"

#include "gp/DebugOutput.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace Lumo::GP {
namespace {

std::atomic<std::int32_t> g_threshold{Trace::kDefaultThreshold};
std::shared_mutex g_channelsLock;
std::vector<std::string> g_channels; // kept sorted for a binary search

} // namespace

bool Trace::isEnabled(std::uint8_t severity, const char* channel) {
    // With the default threshold 2, trace messages (severity 1) stop here; errors and fatal
    // messages pass with no channel needed.
    if (g_threshold.load() > severity)
        return false;
    if (severity != eTrace)
        return true;
    if (!channel)
        return false;
    std::shared_lock lock(g_channelsLock);
    return std::binary_search(g_channels.begin(), g_channels.end(), std::string(channel));
}

void Trace::write(const char* format, ...) {
    char buffer[kBufferSize];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A negative count means formatting failed; nothing is output.
    if (n < 0)
        return;
    DebugOutput::write(buffer);
}

std::int32_t Trace::threshold() {
    return g_threshold.load();
}

void Trace::setThreshold(std::int32_t threshold) {
    g_threshold.store(threshold);
}

void Trace::enableChannel(const std::string& channel) {
    std::unique_lock lock(g_channelsLock);
    auto at = std::lower_bound(g_channels.begin(), g_channels.end(), channel);
    // Inserted at its sorted place, once; a second enable changes nothing.
    if (at == g_channels.end() || *at != channel)
        g_channels.insert(at, channel);
}

void Trace::disableAllChannels() {
    std::unique_lock lock(g_channelsLock);
    g_channels.clear();
}

} // namespace Lumo::GP
