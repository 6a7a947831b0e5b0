/*
 * Keeps the toolkit's process-wide settings in file-scope variables. The skin setting, a path and
 * a flag, is guarded by a mutex, while font hinting is a single atomic flag.
 */
#include "lwl/ToolkitSettings.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace Lumo::Lwl {
namespace {

std::mutex g_skinLock;
ToolkitSettings::tSkinSetting g_skin;
std::atomic<bool> g_fontHinting{false};

} // namespace

ToolkitSettings::tSkinSetting ToolkitSettings::skin() {
    std::lock_guard<std::mutex> guard(g_skinLock);
    // Returns a copy made under the lock, so the caller never sees a half-written path.
    return g_skin;
}
void ToolkitSettings::setSkin(tSkinSetting setting) {
    std::lock_guard<std::mutex> guard(g_skinLock);
    g_skin = std::move(setting);
}
bool ToolkitSettings::fontHinting() {
    return g_fontHinting.load();
}
void ToolkitSettings::setFontHinting(bool on) {
    g_fontHinting.store(on);
}

} // namespace Lumo::Lwl
