#include "lwl/ToolkitSettings.h"

#include <atomic>

namespace Lumo::Lwl {
namespace {

std::atomic<bool> g_useSkinFolder{false};
std::atomic<bool> g_fontHinting{false};

} // namespace

bool ToolkitSettings::useSkinFolder() {
    return g_useSkinFolder.load();
}
void ToolkitSettings::setUseSkinFolder(bool on) {
    g_useSkinFolder.store(on);
}
bool ToolkitSettings::fontHinting() {
    return g_fontHinting.load();
}
void ToolkitSettings::setFontHinting(bool on) {
    g_fontHinting.store(on);
}

} // namespace Lumo::Lwl
