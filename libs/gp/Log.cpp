/*
 * Decides per message whether its channel passes, builds the line and sends it to the debug
 * output. The filter switch is an atomic and the enabled channel names are a mutex-guarded set, so
 * any thread may log while another changes the filter.
 */
#include "gp/Log.h"

#include "gp/DebugOutput.h"

#include <atomic>
#include <mutex>
#include <set>

namespace Lumo::GP {
namespace {

std::atomic<bool> g_filter{false};
std::mutex g_lock;
std::set<std::string> g_channels;

bool enabledByFilter(const std::string& channel) {
    // With the filter off, this returns before taking the lock, so suppressed channels cost no
    // locking.
    if (!g_filter.load())
        return false;
    std::lock_guard lock(g_lock);
    return g_channels.count(channel) != 0;
}

} // namespace

std::optional<std::string> Log::format(const char* channel, const char* message,
                                       std::size_t length) {
    std::string name = channel ? channel : "";
    // The set is searched with the name still carrying its sign, so "-usb" is enabled only by
    // listing "-usb". Example: "+usb" with "hi" always gives "usb: hi\n".
    bool emit = name.empty() || name[0] == '+' || enabledByFilter(name);
    if (!emit)
        return std::nullopt;
    if (!name.empty() && (name[0] == '+' || name[0] == '-'))
        name.erase(0, 1);
    std::string line;
    if (!name.empty())
        line = name + ": ";
    // A null message still yields a line, such as "usb: \n".
    if (message)
        line.append(message, length);
    line += '\n';
    return line;
}

void Log::write(const char* channel, const char* message, std::size_t length) {
    if (auto line = format(channel, message, length))
        DebugOutput::write(*line);
}

void Log::setFilter(bool on) {
    g_filter.store(on);
}

void Log::enableChannel(const std::string& channel) {
    std::lock_guard lock(g_lock);
    g_channels.insert(channel);
}

void Log::clearChannels() {
    std::lock_guard lock(g_lock);
    g_channels.clear();
}

} // namespace Lumo::GP
