#pragma once
// The components the programs are built on, with their licences: the credits
// of the about panel and the list --version prints. The table is made at
// build time from VQ4_COMPONENTS (cmake/VQ4Components.cmake), which also
// writes the Debian copyright files, so the three say the same.
#include <span>
#include <string>
#include <vector>

namespace Lumo {

class ThirdPartyComponents {
public:
    struct tComponent {
        const char* name;
        const char* licence; // shortly named: "zlib", "LGPL-2.1+"
        bool desktopOnly;    // only vq4-updater links it
        // Starts of the names of the shared libraries the program needs for
        // it, separated by ","; empty for what is built in (the fonts).
        const char* libraries;
        int creditsLine; // 1 to kCreditsLines
    };
    enum eProgram { eCommandLine, eDesktop };
    static constexpr int kCreditsLines = 4;

    static std::span<const tComponent> all();
    // What the program links or carries, in the table's order.
    static std::vector<tComponent> of(eProgram program);
    // "SDL2 (zlib)"
    static std::string credit(const tComponent& component);
    // The components of one line of the about panel's credits (1 to
    // kCreditsLines), joined by " · ".
    static std::string creditsLine(int line);
    // What --version prints: the program and its version, the firmware it
    // carries and the components, one a line.
    static std::string versionText(eProgram program, const std::string& version);
};

} // namespace Lumo
