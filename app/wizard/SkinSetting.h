#pragma once
// Where vq4-updater takes its skin from (a folder that replaces the built-in
// stylesheet, pictures and fonts as a whole): the folder named with --skin,
// else "vq4-updater/skin" in the user's data folder when something exists
// there. Never the working folder: a program started from the menu works in
// the home folder, one started from a terminal wherever the terminal is, and
// neither place says anything about which look the user wants.
#include "lwl/ToolkitSettings.h"
#include "wizard/UpdaterOptions.h"

#include <filesystem>

namespace Lumo {

class SkinSetting {
public:
    // The program's folder below the user's data folder.
    static constexpr const char* kDataFolderSkin = "vq4-updater/skin";

    // The default place from the values of XDG_DATA_HOME and HOME (null when
    // unset): $XDG_DATA_HOME/vq4-updater/skin, or ~/.local/share/... when
    // XDG_DATA_HOME is unset, empty or not absolute (the XDG base directory
    // rules); empty when HOME gives no absolute folder either.
    static std::filesystem::path defaultFolder(const char* xdgDataHome, const char* home);
    // The toolkit's skin setting for the options and this process's
    // environment.
    static Lwl::ToolkitSettings::tSkinSetting forOptions(const UpdaterOptions& options);
};

} // namespace Lumo
