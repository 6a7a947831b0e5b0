/*
 * Holds the file kinds and groups in two process-wide vectors guarded by one mutex. build replaces
 * their contents with fixed lists and clear empties them. Each accessor takes the lock and returns
 * a copy, so a caller never holds a reference into the table. Before build, or after clear, the
 * counts are zero and every lookup gives nothing.
 */
#include "gp/FileTypeRegistry.h"

#include "gp/AppIdentity.h"

#include <mutex>
#include <strings.h>

namespace Lumo::GP {
namespace {

std::mutex g_lock;
std::vector<FileTypeRegistry::tEntry> g_entries;
std::vector<FileTypeRegistry::tGroup> g_groups;

// The type code given to entries that have no specific code of their own.
constexpr std::uint32_t kAny = makeFourCC("????");

std::vector<FileTypeRegistry::tEntry> programEntries() {
    // The order is part of the data: group members refer to entries by index, so inserting an
    // entry shifts them. For example, WAV and AIFF are entries 3 and 4 and MIDI is 6.
    return {
        {"Unknown", "All Files", {"*"}, {kAny}},
        {"Directory", "Directories", {"*"}, {kAny}},
        {"Volume", "Volumes", {"*"}, {kAny}},
        {"WAV File",
         "WAV Files",
         {"wav"},
         {makeFourCC("WAVE"), makeFourCC("WAV "), makeFourCC(".WAV")}},
        {"AIFF File", "AIFF Files", {"aif", "aiff"}, {makeFourCC("AIFF")}},
        {"SD2 File", "SD2 Files", {"sd2"}, {makeFourCC("Sd2f")}},
        {"MIDI File", "MIDI Files", {"mid"}, {makeFourCC("Midi")}},
        {"Executable File", "Executable Files", {"exe", "com"}, {makeFourCC("APPL")}},
        {"Dynamic Link Library",
         "Dynamic Link Libraries",
         {"dll"},
         {makeFourCC("BNDL"), makeFourCC("aPcs")}},
        {"GIF File", "GIF Files", {"gif"}, {makeFourCC("GIF ")}},
        {"Bitmap File", "Bitmap Files", {"bmp"}, {makeFourCC("BMPf")}},
        {"Picture File", "Picture Files", {"pic"}, {makeFourCC("PICT")}},
        {"JPEG File", "JPEG Files", {"jpeg", "jpg", "jpe", "jfif", "jif"}, {makeFourCC("JPEG")}},
        {"PNG File", "PNG Files", {"png"}, {makeFourCC("PNGf")}},
        {"True Type Font", "True Type Fonts", {"ttf"}, {makeFourCC("tfil")}},
        {"XML File", "XML Files", {"xml"}, {kAny}},
    };
}

std::vector<FileTypeRegistry::tGroup> programGroups() {
    return {
        {"All Files", "All Files", {0}},          {"Audio File", "Audio Files", {3, 4}},
        {"Sample File", "Sample Files", {}},      {"Bitmap File", "Bitmap Files", {}},
        {"Midi Sequence", "Midi Sequences", {6}},
    };
}

} // namespace

void FileTypeRegistry::build() {
    std::lock_guard lock(g_lock);
    // The lists are assigned rather than appended, so calling build twice does not duplicate
    // entries.
    g_entries = programEntries();
    g_groups = programGroups();
}

void FileTypeRegistry::clear() {
    std::lock_guard lock(g_lock);
    g_entries.clear();
    g_groups.clear();
}

std::size_t FileTypeRegistry::entryCount() {
    std::lock_guard lock(g_lock);
    return g_entries.size();
}

std::size_t FileTypeRegistry::groupCount() {
    std::lock_guard lock(g_lock);
    return g_groups.size();
}

std::optional<FileTypeRegistry::tEntry> FileTypeRegistry::entry(std::size_t index) {
    std::lock_guard lock(g_lock);
    if (index >= g_entries.size())
        return std::nullopt;
    // A copy is returned, so it stays valid after a later clear or build.
    return g_entries[index];
}

std::optional<FileTypeRegistry::tGroup> FileTypeRegistry::group(std::size_t index) {
    std::lock_guard lock(g_lock);
    if (index >= g_groups.size())
        return std::nullopt;
    return g_groups[index];
}

std::optional<std::size_t> FileTypeRegistry::findByExtension(const std::string& extension) {
    std::lock_guard lock(g_lock);
    for (std::size_t i = 0; i < g_entries.size(); ++i)
        for (const std::string& e : g_entries[i].extensions)
            if (e != "*" && strcasecmp(e.c_str(), extension.c_str()) == 0)
                return i;
    return std::nullopt;
}

} // namespace Lumo::GP
