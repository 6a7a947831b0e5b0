/*
 * Serves the component table compiled in from VQ4Components.inc, filtered by program, and formats
 * it as the about panel's credits lines and the --version text.
 */
#include "update/ThirdPartyComponents.h"

#include "firmware/FirmwareImage.h"

namespace Lumo {

namespace {

// Each entry of the generated include is one tComponent initializer, kept in the table's order.
constexpr ThirdPartyComponents::tComponent kComponents[] = {
#include "VQ4Components.inc"
};

} // namespace

std::span<const ThirdPartyComponents::tComponent> ThirdPartyComponents::all() {
    return kComponents;
}

std::vector<ThirdPartyComponents::tComponent> ThirdPartyComponents::of(eProgram program) {
    std::vector<tComponent> out;
    for (const tComponent& c : all())
        if (program == eDesktop || !c.desktopOnly)
            out.push_back(c);
    return out;
}

std::string ThirdPartyComponents::credit(const tComponent& component) {
    return std::string(component.name) + " (" + component.licence + ")";
}

std::string ThirdPartyComponents::creditsLine(int line) {
    std::string text;
    // Credits belong to the about panel, so all desktop components count; the text stays empty
    // when none sits on this line.
    for (const tComponent& c : of(eDesktop)) {
        if (c.creditsLine != line)
            continue;
        if (!text.empty())
            text += " \xc2\xb7 "; // a middle dot
        text += credit(c);
    }
    return text;
}

std::string ThirdPartyComponents::versionText(eProgram program, const std::string& version) {
    std::string text = program == eDesktop ? "vq4-updater " : "vq4-update ";
    text += version + "\nCarries " + FirmwareImage::builtIn().description() + ".\nBuilt on:\n";
    for (const tComponent& c : of(program))
        text += "  " + credit(c) + "\n";
    return text;
}

} // namespace Lumo
