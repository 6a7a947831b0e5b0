/*
 * Chooses the skin folder: the --skin path as given, else the default built from XDG_DATA_HOME or
 * HOME.
 */
#include "wizard/SkinSetting.h"

#include <cstdlib>

namespace Lumo {
namespace fs = std::filesystem;

fs::path SkinSetting::defaultFolder(const char* xdgDataHome, const char* home) {
    if (xdgDataHome && fs::path(xdgDataHome).is_absolute())
        return fs::path(xdgDataHome) / kDataFolderSkin;
    if (home && fs::path(home).is_absolute())
        return fs::path(home) / ".local/share" / kDataFolderSkin;
    return {};
}

Lwl::ToolkitSettings::tSkinSetting SkinSetting::forOptions(const UpdaterOptions& options) {
    // The second value is true only for a folder named with --skin.
    if (!options.skin.empty())
        return {fs::path(options.skin), true};
    return {defaultFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")), false};
}

} // namespace Lumo
