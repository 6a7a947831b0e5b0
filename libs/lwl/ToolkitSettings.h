#pragma once
// Process-wide switches of the widget toolkit, both off at start. The
// application turns the skin folder on right after Init_Lwl; the resource
// manager reads it once, at its first resource request. Font hinting is read
// when the default font description is made (once per process).
namespace Lumo::Lwl {

class ToolkitSettings {
public:
    static bool useSkinFolder();
    static void setUseSkinFolder(bool on);
    static bool fontHinting();
    static void setFontHinting(bool on);
};

} // namespace Lumo::Lwl
