#pragma once
// Process-wide switches of the widget toolkit, off at start. The
// application names its skin right after Init_Lwl; the resource manager
// reads it once, at its first resource request. Font hinting is read when
// the default font description is made (once per process).
#include <filesystem>

namespace Lumo::Lwl {

class ToolkitSettings {
public:
    // Where a skin may come from. An empty folder: none, the built-in
    // resources serve. A named folder (the user asked for it) must be a
    // usable skin, and is reported when it is not; the default place is
    // taken only when something exists there.
    struct tSkinSetting {
        std::filesystem::path folder;
        bool named = false;
    };

    static tSkinSetting skin();
    static void setSkin(tSkinSetting setting);
    static bool fontHinting();
    static void setFontHinting(bool on);
};

} // namespace Lumo::Lwl
